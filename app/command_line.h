#pragma once
/// The command line of the game's programs (the game, the bot, the
/// explorer): options bound to variables, then parsed in one go. The parser
/// behind it is heavy to compile, so one source file holds all of its use.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellix {

class CommandLine {
public:
    /// Further settings of one option.
    class Option {
    public:
        /// How the help names the option's value ("FILE", "0-100"...).
        Option& TypeName(const std::string& name);
        /// Refuses a whole number outside [lo, hi].
        Option& Range(int lo, int hi);
        /// Refuses a value for which `check` returns a reason (empty when
        /// the value is fine); `description` goes in the help, `name` names
        /// the check in its message.
        Option& Check(std::function<std::string(std::string&)> check, const std::string& description,
                      const std::string& name);
        /// How many times the option was given.
        std::size_t Count() const;

    private:
        friend class CommandLine;
        explicit Option(void* option) : option_(option) {}
        void* option_;
    };

    explicit CommandLine(const std::string& description);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    void Flag(const std::string& name, bool& value, const std::string& help);
    Option& Add(const std::string& name, std::string& value, const std::string& help);
    Option& Add(const std::string& name, int& value, const std::string& help);
    Option& Add(const std::string& name, std::uint64_t& value, const std::string& help);
    /// An option that may be given many times, each value kept in order.
    Option& Add(const std::string& name, std::vector<std::string>& values, const std::string& help);

    /// Parses the program's arguments into the bound variables. Empty when
    /// the program goes on; else the help or the error has been printed and
    /// this is the status the program exits with (0 after --help).
    std::optional<int> Parse(int argc, char** argv);

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
    Option& Keep(void* option);
};

}  // namespace pellix
