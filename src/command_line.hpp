// The Linux program's command line: `--help` and `--version` answer and end the program before
// any window system is reached; anything else is refused, so a typing error never starts the
// window. (The Windows program has no console to answer on and ignores its command line.)
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace glider {

// What the command line asks for: run the window, or print `text` and end with `status`.
struct CommandLine {
  enum class Action { Run, Print, Refuse };
  Action action = Action::Run;
  std::string text;  // for Print, what goes to standard output; for Refuse, the one-line error
  int status = 0;
};

// `arguments` are the words after the program's name; `version` is the version's text form.
CommandLine ReadCommandLine(std::span<const std::string_view> arguments, std::string_view version);

// Reads the command line and carries out a Print or a Refuse; the exit status then, or nothing
// when the window is to run.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv);

}  // namespace glider
