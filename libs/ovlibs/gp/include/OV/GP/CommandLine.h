#pragma once

// A program's answers on its command line, alike in every program of the suite: "--help" prints the usage on
// standard output and ends with status 0; an option the program does not know, an option without its value and an
// argument it does not take are refused on standard error, naming the argument, with the usage, and end with
// status 2. An argument that starts with '-' is an option (but "-" alone, standard input or output, and a negative
// number): it is never taken for a path, a name or a value.
//
// Header only: the resource generator, which the base library's own build runs, answers the same way.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace OV::GP {

// The exit status of a command line the program refuses.
inline constexpr int kUsageExitStatus = 2;

// Whether an argument is an option: it starts with '-' and is neither "-" alone nor a negative number.
constexpr bool isOption(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '-') {
        return false;
    }
    const char second = argument[1];
    return !((second >= '0' && second <= '9') || second == '.');
}

// Whether the arguments after the program's name ask for the usage: one of them is "--help" (before a "--" that
// ends the options).
inline bool asksForHelp(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            return false;
        }
        if (argument == "--help") {
            return true;
        }
    }
    return false;
}

// The first argument after the program's name that is an option (before a "--"); nullptr when there is none. For a
// program that takes no options but "--help".
inline const char* firstOption(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--") {
            return nullptr;
        }
        if (isOption(argv[i])) {
            return argv[i];
        }
    }
    return nullptr;
}

// The value of the option at argv[i], the argument after it: advances i past it, or answers nullptr (i unchanged)
// when there is none or the next argument is itself an option.
inline const char* optionValue(int argc, const char* const* argv, int& i) {
    if (i + 1 >= argc || isOption(argv[i + 1])) {
        return nullptr;
    }
    return argv[++i];
}

// A program's usage and its refusals.
class ProgramUsage {
public:
    // program: the name every message starts with; text: the usage, whole lines ("usage: program ...\n").
    constexpr ProgramUsage(std::string_view program, std::string_view text) : m_program(program), m_text(text) {}

    // The answer to "--help": the usage on standard output. Answers 0, the exit status.
    int help() const {
        std::fwrite(m_text.data(), 1, m_text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    // "<program>: <what>" and the usage on standard error. Answers kUsageExitStatus.
    int refuse(std::string_view what) const {
        std::fprintf(stderr, "%.*s: %.*s\n", int(m_program.size()), m_program.data(), int(what.size()), what.data());
        std::fwrite(m_text.data(), 1, m_text.size(), stderr);
        return kUsageExitStatus;
    }

    // An argument that is no option of the program, or that it does not take where it stands.
    int refuseArgument(std::string_view argument) const {
        return refuse((isOption(argument) ? "unknown option " : "unexpected argument ") + quoted(argument));
    }

    // The first argument of a program that takes a command first, when it names none of them.
    int refuseCommand(std::string_view command) const {
        return isOption(command) ? refuseArgument(command) : refuse("unknown command " + quoted(command));
    }

    // An option whose value is missing.
    int refuseMissingValue(std::string_view option) const { return refuse(std::string(option) + " needs a value"); }

    // A command's arguments (those after its name), refused unless there are `wanted` of them and none is an
    // option; `needs` names them for the message ("a FILE"). Answers the exit status of a refusal, else nullopt.
    template <class Arguments>
    std::optional<int> refuseUnlessArguments(std::string_view command, const Arguments& arguments, std::size_t wanted,
                                             std::string_view needs) const {
        std::size_t count = 0;
        for (const auto& argument : arguments) {
            if (isOption(argument) || ++count > wanted) {
                return refuseArgument(argument);
            }
        }
        if (count < wanted) {
            return refuse(std::string(command) + " needs " + std::string(needs));
        }
        return std::nullopt;
    }

    std::string_view program() const { return m_program; }
    std::string_view text() const { return m_text; }

private:
    static std::string quoted(std::string_view argument) { return "\"" + std::string(argument) + "\""; }

    std::string_view m_program;
    std::string_view m_text;
};

} // namespace OV::GP
