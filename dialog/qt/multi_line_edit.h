#pragma once
// Text of a multi-line edit field in the dialog's line-end convention, and back: a line break between
// paragraphs reads as CR LF, a bare line feed stays a bare line feed (shown as a line break).

#include <string>
#include <string_view>

class QPlainTextEdit;

namespace vostrel {

std::u16string MultiLineEditText(const QPlainTextEdit& edit);

// Leaves the field as QPlainTextEdit::setPlainText would (the new text, the cursor at its start, nothing
// to undo, not modified), but replaces only the part that differs from what the field holds: the field
// lays out and shapes again only the paragraphs that changed, and a republished report usually changes a
// line or two of its twenty.
void SetMultiLineEditText(QPlainTextEdit& edit, std::u16string_view text);

}  // namespace vostrel
