/*
 * Turns the outcome of a read of the driver's segment into the text the dialog shows. Reads that
 * found no document become a fixed text or a one-line cause, with the name of the object under the
 * segment's name added when the read carries one. A document is parsed into a VostrelLoginParams
 * and reported, with line feeds turned into carriage return and line feed. ReadPublishedData
 * chains the read and this formatting.
 */
#include "exchange/published_data.h"

#include "loginparams/login_params.h"
#include "textutil/replace_all.h"
#include "textutil/shown_text.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// Only reached for outcomes other than missing, nothing published and document. kNoResources and
// any other value fall to the default branch, which is split only by whether the platform reported
// kOutOfResources.
std::u16string Cause(const PublishedDocument& read) {
  switch (read.outcome) {
    case PublishedDocumentOutcome::kNotAccessible:
      return read.error == platform::Error::kIncompatible
                 ? u"Shared memory cannot be used: its name is taken by an object that is not a segment"
                 : u"Shared memory cannot be used: it belongs to another account or is open to other accounts";
    case PublishedDocumentOutcome::kBusy:
      return u"Shared memory is busy: another process holds it locked";
    case PublishedDocumentOutcome::kKeptChanging:
      return u"Could not query information from shared memory: it changed during every read";
    default:
      return read.error == platform::Error::kOutOfResources
                 ? u"Shared memory cannot be used: out of memory, descriptors or shared-memory space"
                 : u"Shared memory cannot be used: the system refused to open it";
  }
}

}  // namespace

std::u16string PublishedDataText(const PublishedDocument& read, bool* valid, ReportReader reader) {
  // Cleared first so that every early return below leaves the text marked invalid; only the
  // document path sets it from the record.
  if (valid != nullptr) *valid = false;
  switch (read.outcome) {
    case PublishedDocumentOutcome::kSegmentMissing:
      return std::u16string(kSegmentMissingText);
    case PublishedDocumentOutcome::kNothingPublished:
      return std::u16string(kNothingPublishedText);
    case PublishedDocumentOutcome::kDocument:
      break;
    default: {
      std::u16string line = Cause(read);
      // AgreeOnCopies never fills `object`, so a kKeptChanging read ends here with the cause
      // alone.
      if (read.object.empty()) return line;
      // The object's name is anyone's text: a person sees what would mislead written as its code, as in
      // the report's values, and a line break in it cannot pass for a line of its own.
      const std::u16string object = Utf8ToWide(read.object);
      line +=
          u" (" + (reader == ReportReader::kPerson ? ShowHiddenCharacters(object, LineBreaks::kEscape) : object) + u")";
      return line;
    }
  }
  VostrelLoginParams record;
  // A document that is no record still gets a report below, with DataValid false, rather than an
  // error line.
  RecordFromDocument(read, record);
  if (valid != nullptr) *valid = record.DataValid;
  return reader == ReportReader::kPerson ? ShownReportText(record) : ReportText(record);
}

void RecordFromDocument(const PublishedDocument& read, VostrelLoginParams& record) {
  if (read.outcome != PublishedDocumentOutcome::kDocument) {
    record.Reset();
    return;
  }
  // A text that is no record leaves the record reset, and its report says it is invalid.
  record.FromXml(read.document.c_str(), "");
}

std::u16string ReportText(const VostrelLoginParams& record) {
  std::u16string result;
  record.AppendReport(result);
  ReplaceAll(result, u"\n", u"\r\n");
  return result;
}

std::u16string ShownReportText(const VostrelLoginParams& record) {
  std::u16string result;
  record.AppendShownReport(result);
  ReplaceAll(result, u"\n", u"\r\n");
  return result;
}

// Passes no `valid`: callers of this wrapper get the text only.
std::u16string ReadPublishedData(ESharedMemory& segment, ReportReader reader) {
  return PublishedDataText(ReadPublishedDocument(segment), nullptr, reader);
}

}  // namespace vostrel
