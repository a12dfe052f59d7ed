/*
 * Feeds argument lists to ReadCommandLine and checks the action, exit status and text that come
 * back. One test walks a table of accepted and refused lists, the other measures the help text
 * against a terminal screen. The answer is a value, so the tests need no child process.
 */
#include "command_line.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace glider {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, HelpAndVersionAnswerAnythingElseIsRefusedByName) {
  struct Row {
    std::vector<std::string_view> arguments;
    Action action;
    int status;
    std::string text;  // the answer's start, or the whole error
  };
  // Among known options the first decides the answer, but an unknown one after --help still
  // refuses the whole list with status 2. Control bytes come back escaped: the newline in the last
  // row shows as \x0A.
  const std::vector<Row> rows = {
      {{}, Action::Run, 0, ""},
      {{"--help"}, Action::Print, 0, "Usage: glider\n"},
      {{"--version"}, Action::Print, 0, "glider 9.87\n"},
      {{"--help", "--version"}, Action::Print, 0, "Usage: glider\n"},
      {{"--version", "--help"}, Action::Print, 0, "glider 9.87\n"},
      {{"-h"},
       Action::Refuse,
       2,
       "glider: unknown argument '-h' (glider --help lists the options)"},
      {{"--help", "picture.jpg"},
       Action::Refuse,
       2,
       "glider: unknown argument 'picture.jpg' (glider --help lists the options)"},
      {{"--hel"},
       Action::Refuse,
       2,
       "glider: unknown argument '--hel' (glider --help lists the options)"},
      {{"--version=2"},
       Action::Refuse,
       2,
       "glider: unknown argument '--version=2' (glider --help lists the options)"},
      {{""}, Action::Refuse, 2, "glider: unknown argument '' (glider --help lists the options)"},
      {{"a\nb\x7F"},
       Action::Refuse,
       2,
       "glider: unknown argument 'a\\x0Ab\\x7F' (glider --help lists the options)"},
  };
  for (const Row& row : rows) {
    const std::string shown = row.arguments.empty() ? "(none)" : std::string(row.arguments[0]);
    const CommandLine line = ReadCommandLine(row.arguments, "9.87");
    EXPECT_EQ(line.action, row.action) << shown;
    EXPECT_EQ(line.status, row.status) << shown;
    // Only a refusal is compared in full; otherwise the row holds a prefix, and the Run row's
    // empty one matches any text.
    if (row.action == Action::Refuse) {
      EXPECT_EQ(line.text, row.text) << shown;
    } else {
      EXPECT_EQ(line.text.substr(0, row.text.size()), row.text) << shown;
    }
  }
}

TEST(CommandLine, HelpFitsOneScreen) {
  const std::string help = ReadCommandLine(std::vector<std::string_view>{"--help"}, "1").text;
  int lines = 0;
  std::size_t widest = 0;
  for (std::size_t start = 0; start < help.size();) {
    const std::size_t end = help.find('\n', start);
    // Has to stop the test: npos + 1 wraps to 0, and the loop would start over without end.
    ASSERT_NE(end, std::string::npos) << "the help ends without a newline";
    widest = std::max(widest, end - start);
    ++lines;
    start = end + 1;
  }
  EXPECT_LE(lines, 24);
  EXPECT_LE(widest, 80U);
}

}  // namespace
}  // namespace glider
