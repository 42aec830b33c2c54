#pragma once
/// Whether an answer that comes later still belongs to the one who asked.
///
/// A pop-up that asks for a rewarded video, an interstitial or a delayed step
/// hears back after the player may have moved on: the pop-up may have closed,
/// been answered another way, or opened again for another round. Each request
/// takes a ticket of the present occasion (one opening of a pop-up, one
/// showing of an offer); the answer is acted on only while that occasion
/// lasts, and an occasion takes one answer.

#include <cstdint>

namespace pellix {

class AnswerGate {
public:
    struct Ticket {
        std::uint64_t occasion = 0;
    };

    /// A new occasion begins: tickets of earlier ones answer nothing any more.
    void Open() {
        ++occasion_;
        open_ = true;
        settled_ = false;
    }
    /// The occasion ends (its pop-up begins to close, its offer goes).
    void Close() {
        ++occasion_;
        open_ = false;
    }
    bool IsOpen() const { return open_; }
    /// A ticket of the present occasion; one taken while closed holds nothing.
    Ticket Ask() const { return {open_ ? occasion_ : 0}; }
    /// The occasion that gave `t` lasts.
    bool Holds(Ticket t) const { return open_ && t.occasion == occasion_ && t.occasion != 0; }
    /// Takes the occasion's one answer: true once, while `t` holds.
    bool Settle(Ticket t) {
        if (!Holds(t) || settled_) return false;
        settled_ = true;
        return true;
    }
    /// The present occasion has taken its answer.
    bool Settled() const { return open_ && settled_; }

private:
    std::uint64_t occasion_ = 0;
    bool open_ = false;
    bool settled_ = false;
};

}  // namespace pellix
