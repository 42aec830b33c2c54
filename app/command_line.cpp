/*
 * Wraps CLI11 so that its types stay out of the header. Each Add binds a caller's variable and
 * passes the library's option to Keep, whose wrapper the setters return for chaining. Values reach
 * the variables during Parse, so these must still be alive then.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <deque>

namespace pellix {

struct CommandLine::Parser {
    CLI::App app;
    // Handed out by reference while more options are added: a deque keeps
    // them where they are.
    std::deque<Option> options;
    explicit Parser(const std::string& description) : app(description) {}
};

namespace {
// The cast holds because Keep is only ever given what add_option returned.
CLI::Option* Of(void* option) { return static_cast<CLI::Option*>(option); }
}  // namespace

CommandLine::Option& CommandLine::Option::TypeName(const std::string& name) {
    Of(option_)->type_name(name);
    return *this;
}

CommandLine::Option& CommandLine::Option::Range(int lo, int hi) {
    Of(option_)->check(CLI::Range(lo, hi));
    return *this;
}

CommandLine::Option& CommandLine::Option::Check(std::function<std::string(std::string&)> check,
                                                const std::string& description, const std::string& name) {
    // The check receives the text by reference, so it may also rewrite the value.
    Of(option_)->check(CLI::Validator(std::move(check), description, name));
    return *this;
}

std::size_t CommandLine::Option::Count() const { return Of(option_)->count(); }

CommandLine::CommandLine(const std::string& description) : parser_(std::make_unique<Parser>(description)) {}
// Defined here, where Parser is complete, because unique_ptr needs the full type to delete it.
CommandLine::~CommandLine() = default;

// The Option is built here, as its constructor is private and the deque could not call it.
CommandLine::Option& CommandLine::Keep(void* option) { return parser_->options.emplace_back(Option(option)); }

void CommandLine::Flag(const std::string& name, bool& value, const std::string& help) {
    parser_->app.add_flag(name, value, help);
}

CommandLine::Option& CommandLine::Add(const std::string& name, std::string& value, const std::string& help) {
    return Keep(parser_->app.add_option(name, value, help));
}

CommandLine::Option& CommandLine::Add(const std::string& name, int& value, const std::string& help) {
    return Keep(parser_->app.add_option(name, value, help));
}

CommandLine::Option& CommandLine::Add(const std::string& name, std::uint64_t& value, const std::string& help) {
    return Keep(parser_->app.add_option(name, value, help));
}

CommandLine::Option& CommandLine::Add(const std::string& name, std::vector<std::string>& values,
                                      const std::string& help) {
    return Keep(parser_->app.add_option(name, values, help));
}

std::optional<int> CommandLine::Parse(int argc, char** argv) {
    try {
        parser_->app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help arrives as an exception too; exit prints the text and gives the
        // status.
        return parser_->app.exit(e);
    }
    return std::nullopt;
}

}  // namespace pellix
