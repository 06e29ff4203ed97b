#include "dialog/qt/multi_line_edit.h"

#include <algorithm>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace vostrel {

namespace {

// The text in the field's own form: paragraphs separated by '\n', a bare line feed inside one as a line
// separator. CR LF (or a lone CR) separates paragraphs.
QString FieldForm(std::u16string_view text) {
  QString shown;
  shown.reserve(static_cast<qsizetype>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      shown += QChar(u'\n');
    } else if (text[i] == u'\n') {
      shown += QChar(QChar::LineSeparator);
    } else {
      shown += QChar(text[i]);
    }
  }
  return shown;
}

// What the document holds, one '\n' between paragraphs: each character at its cursor position.
QString DocumentForm(const QTextDocument& document) {
  QString text;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin()) text += QChar(u'\n');
    text += block.text();
  }
  return text;
}

}  // namespace

std::u16string MultiLineEditText(const QPlainTextEdit& edit) {
  std::u16string text;
  const QTextDocument* document = edit.document();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    if (block != document->begin()) text += u"\r\n";
    for (const QChar c : block.text()) text += c == QChar::LineSeparator ? u'\n' : c.unicode();
  }
  return text;
}

void SetMultiLineEditText(QPlainTextEdit& edit, std::u16string_view text) {
  const QString wanted = FieldForm(text);
  QTextDocument& document = *edit.document();
  const QString held = DocumentForm(document);
  // The common start and end; what lies between them in `held` is replaced by what lies between them in
  // `wanted`. Characters that the cursor would turn into a paragraph break other than '\n' never match
  // one of `held`, so they are always inserted as setPlainText would insert them.
  const qsizetype shorter = std::min(held.size(), wanted.size());
  qsizetype head = 0;
  while (head < shorter && held[head] == wanted[head]) ++head;
  qsizetype tail = 0;
  while (tail < shorter - head && held[held.size() - 1 - tail] == wanted[wanted.size() - 1 - tail]) ++tail;
  // A character beyond the first plane is replaced whole, never half of its surrogate pair.
  if (head > 0 && held[head - 1].isHighSurrogate()) --head;
  if (tail > 0 && held[held.size() - tail].isLowSurrogate()) --tail;

  const bool undo = document.isUndoRedoEnabled();
  document.setUndoRedoEnabled(false);
  if (head != held.size() || head != wanted.size()) {
    QTextCursor cursor(&document);
    cursor.setPosition(static_cast<int>(head));
    cursor.setPosition(static_cast<int>(held.size() - tail), QTextCursor::KeepAnchor);
    // Plain text in the field's default format, as setPlainText writes it.
    cursor.insertText(wanted.mid(head, wanted.size() - head - tail), QTextCharFormat());
  }
  document.setUndoRedoEnabled(undo);
  document.clearUndoRedoStacks();
  document.setModified(false);
  QTextCursor start(&document);
  edit.setTextCursor(start);
  edit.ensureCursorVisible();
}

}  // namespace vostrel
