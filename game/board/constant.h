#pragma once

namespace pellix {

struct Constant {
    /// When a game's highest index reaches this, the spawn range moves up.
    static constexpr int INDEX_TO_REMOVE_SMALLEST_NUM = 13;
    static constexpr int DEFAULT_BOT_LIMIT = 0;
    static constexpr int DEFAULT_TOP_LIMIT = 6;
    /// The highest cube index there is. 2^(index + 2), what a merge of two
    /// cubes one below it adds to the score, must stay a finite double with
    /// room to spare; cubes at this index no longer merge.
    static constexpr int MAX_INDEX = 1000;
    /// The most cubes a stored board may hold. The pit is 5.2 units wide and
    /// 10.5 high, so at most 54 unit cubes fit in it without overlapping, and
    /// a round ends once the pile reaches the danger box at eight rows; the
    /// few more allow for the two cubes of a merge under way and one in
    /// flight. Every cube beyond the pit's room overlaps others, and the
    /// physics of a heap of overlapping cubes grows with its square: 500 at
    /// one spot turn a second of play into several.
    static constexpr int MAX_STORED_BLOCKS = 64;

    /// Seconds of a screen's opening animation and opening wait, and of its
    /// closing wait.
    static constexpr float DEFAULT_UI_ANIMATION_DURATION = 0.4f;
    static constexpr float DEFAULT_BACKGROUND_OPACITY = 1.0f;
    static constexpr float SETTING_ANIM_IN_DURATION = 0.6f;
    static constexpr float SETTIMG_ANIM_OUT_DURATION = 0.3f;
    /// Coins one completed free-coin video gives.
    static constexpr int VIDEO_COIN = 100;
    /// Coins of the compliment: without a video, and for a completed one.
    static constexpr int COMPLIMENT_COIN = 15;
    static constexpr int COMPLIMENT_VIDEO_COIN = 120;
};

}  // namespace pellix
