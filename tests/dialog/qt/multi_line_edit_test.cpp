// What only the Qt backend shows: a multi-line field whose text is set again replaces only the part that
// changed, and ends exactly as a field whose whole text was replaced (the same paragraphs, the cursor at
// the start, nothing to undo, not modified, scrolled to the top).
#include "dialog/qt/multi_line_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace vostrel {

namespace {

struct Change {
  const char* name;
  std::u16string before;
  std::u16string after;
};

// The paragraphs a field holds, each as its text (line separators included).
std::vector<QString> Paragraphs(const QPlainTextEdit& edit) {
  std::vector<QString> paragraphs;
  for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
    paragraphs.push_back(block.text());
  }
  return paragraphs;
}

// The field as setPlainText leaves it for `text` in the dialog's convention.
std::vector<QString> ReplacedWhole(std::u16string_view text) {
  QString shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      shown += QChar(u'\n');
    } else {
      shown += text[i] == u'\n' ? QChar(QChar::LineSeparator) : QChar(text[i]);
    }
  }
  QPlainTextEdit reference;
  reference.setPlainText(shown);
  return Paragraphs(reference);
}

std::u16string ManyLines(std::u16string_view changed_line) {
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"Line " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u"\r\n";
  return text + std::u16string(changed_line);
}

class MultiLineEditSetTest : public ::testing::TestWithParam<Change> {};

TEST_P(MultiLineEditSetTest, EndsAsAFieldWhoseWholeTextWasReplaced) {
  const Change& change = GetParam();
  QPlainTextEdit edit;
  edit.resize(200, 60);
  SetMultiLineEditText(edit, change.before);
  // The user was there in between: typed at the end, selected a word and scrolled down.
  QTextCursor typing(edit.document());
  typing.movePosition(QTextCursor::End);
  edit.setTextCursor(typing);
  edit.insertPlainText(QStringLiteral(" typed"));
  QTextCursor selection(edit.document());
  selection.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
  edit.setTextCursor(selection);
  edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());

  SetMultiLineEditText(edit, change.after);

  EXPECT_EQ(Paragraphs(edit), ReplacedWhole(change.after));
  EXPECT_EQ(edit.textCursor().position(), 0);
  EXPECT_FALSE(edit.textCursor().hasSelection());
  EXPECT_FALSE(edit.document()->isUndoAvailable());
  EXPECT_FALSE(edit.document()->isModified());
  EXPECT_EQ(edit.verticalScrollBar()->value(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MultiLineEditSetTest,
    ::testing::Values(Change{"SameText", u"a\r\nb\r\nc", u"a\r\nb\r\nc"},
                      Change{"OneLineInTheMiddle", u"a\r\nname: one\r\nc", u"a\r\nname: two\r\nc"},
                      Change{"FirstLine", u"first\r\nsame", u"second\r\nsame"},
                      Change{"LineAddedAtTheEnd", u"a\r\nb", u"a\r\nb\r\nc"},
                      Change{"LinesRemovedAtTheEnd", u"a\r\nb\r\nc\r\nd", u"a\r\nb"},
                      Change{"LineRemovedInTheMiddle", u"a\r\nb\r\nc", u"a\r\nc"},
                      Change{"EverythingDiffers", u"one\r\ntwo", u"three\r\nfour\r\nfive"},
                      Change{"ToEmpty", u"a\r\nb", u""}, Change{"FromEmpty", u"", u"a\r\nb"},
                      Change{"RepeatedTextGrows", u"abab", u"ababab"},
                      Change{"RepeatedTextShrinks", u"aaa\r\naaa", u"aaa"},
                      Change{"BareLineFeedBecomesParagraphBreak", u"a\nb", u"a\r\nb"},
                      Change{"ParagraphBreakBecomesBareLineFeed", u"a\r\nb", u"a\nb"},
                      Change{"LoneCarriageReturn", u"a\r\nb", u"a\rb"},
                      Change{"ParagraphSeparatorCharacter", u"a b", u"a\u2029b"},
                      Change{"CharacterBeyondTheFirstPlane", u"x \U0001F469 y", u"x \U0001F468 y"},
                      Change{"SameLowSurrogateBehind", u"x \U0001F469 y", u"x \U0001F869 y"},
                      Change{"LongReportOneLineChanged", ManyLines(u"Computer: ONE"), ManyLines(u"Computer: TWO")}),
    [](const ::testing::TestParamInfo<Change>& param_info) { return std::string(param_info.param.name); });

}  // namespace

}  // namespace vostrel
