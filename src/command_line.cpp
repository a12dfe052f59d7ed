#include "command_line.hpp"

#include <cstdio>
#include <vector>

namespace glider {
namespace {

// The same words as the man page's SYNOPSIS and OPTIONS; a test holds the two together.
constexpr std::string_view kUsage =
    "Usage: glider\n"
    "       glider --help\n"
    "       glider --version\n"
    "\n"
    "Shows a picture in a borderless window above all others that glides across\n"
    "the screen and bounces off its edges. Drag it with the mouse and let go to\n"
    "throw it; double-click it to end the program.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

constexpr int kUsageError = 2;

// The argument as the error shows it: control characters escaped, so the error stays one line.
std::string Shown(std::string_view argument) {
  std::string shown;
  for (const char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

CommandLine ReadCommandLine(std::span<const std::string_view> arguments, std::string_view version) {
  // A word that is no option is refused even after --help: the user meant something else.
  for (const std::string_view argument : arguments) {
    if (argument != "--help" && argument != "--version") {
      return {
          CommandLine::Action::Refuse,
          "glider: unknown argument '" + Shown(argument) + "' (glider --help lists the options)",
          kUsageError};
    }
  }
  if (arguments.empty()) {
    return {};
  }
  if (arguments.front() == "--help") {
    return {CommandLine::Action::Print, std::string(kUsage), 0};
  }
  return {CommandLine::Action::Print, "glider " + std::string(version) + "\n", 0};
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine line = ReadCommandLine(arguments, GLIDER_VERSION_TEXT);
  switch (line.action) {
    case CommandLine::Action::Run:
      return std::nullopt;
    case CommandLine::Action::Print:
      std::fputs(line.text.c_str(), stdout);
      // A full disk or a closed pipe is an error like any other, and said like one.
      if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fputs("glider: cannot write to the standard output\n", stderr);
        return 1;
      }
      return line.status;
    case CommandLine::Action::Refuse:
      std::fprintf(stderr, "%s\n", line.text.c_str());
      return line.status;
  }
  return 1;
}

}  // namespace glider
