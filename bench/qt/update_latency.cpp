#include "update_latency.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>

#include "app/resource.h"
#include "app/vostrelntester_dlg.h"
#include "dialog/qt/qt_dialog_window.h"
#include "dialog/ui_driver.h"
#include "exchange/published_data.h"
#include "exchange/published_document.h"
#include "exchange/shared_memory.h"
#include "linux/sample_record.h"
#include "linux/timing.h"
#include "loginparams/login_params.h"

namespace vostrel {

namespace {

// The pass rule also requires the last published record to be on screen.
constexpr double kTargetUs = 300;

// The tester's dialog, noting when it has handled an update command and when its report field paints.
class TimedDialog final : public CVostrelntesterDlg, public QObject {
 public:
  // The start is taken before the base handler, so handler_start_ns marks the moment dispatch
  // reached the dialog. Only ID_USER_DATA_UPDATED records a sample, and `updates` is the counter
  // the measuring loop waits on.
  void OnCommand(int command_id) override {
    const std::int64_t start = NowNs();
    CVostrelntesterDlg::OnCommand(command_id);
    if (command_id == ID_USER_DATA_UPDATED) {
      handler_start_ns = start;
      updated_ns = NowNs();
      ++updates;
    }
  }
  // The filter goes on the viewport because that is where the field's text paints. If the window
  // is not a QtDialogWindow or the control is not a QPlainTextEdit, no filter is installed,
  // `painted` stays empty and its note is left out.
  bool OnInitDialog() override {
    const bool result = CVostrelntesterDlg::OnInitDialog();
    auto* window = dynamic_cast<QtDialogWindow*>(Window());
    if (auto* edit = window != nullptr ? qobject_cast<QPlainTextEdit*>(window->Control(IDC_USER_INFO)) : nullptr) {
      edit->viewport()->installEventFilter(this);
    }
    return result;
  }
  // Each paint overwrites painted_ns, so the loop clears it before every signal and accepts only a
  // value later than updated_ns.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_ns = NowNs();
    return QObject::eventFilter(watched, event);
  }

  std::int64_t handler_start_ns = 0;
  std::int64_t updated_ns = 0;
  std::int64_t painted_ns = 0;
  int updates = 0;
};

// The empty handler of the bare path.
class Sink final : public QObject {
 public:
  // The type is registered once, on the first call, so the posting thread and the handler compare
  // against the same value.
  static QEvent::Type Type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  bool event(QEvent* event) override {
    if (event->type() != Type()) return QObject::event(event);
    handled_ns = NowNs();
    ++handled;
    return true;
  }
  std::int64_t handled_ns = 0;
  int handled = 0;
};

// Runs the event loop for at least `ms` milliseconds, at most 1 ms per processEvents call, so
// pending work drains without a sleep that would leave events waiting.
void Settle(int ms) {
  const std::int64_t until = NowNs() + static_cast<std::int64_t>(ms) * 1000000;
  while (NowNs() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

std::string Us(double us) { return Fixed(us, 1) + " us"; }

// Times each call of `step`, passing the round index so a step can alternate inputs, and returns
// the median in microseconds.
template <class Step>
double MedianUs(int rounds, Step step) {
  std::vector<std::int64_t> samples;
  for (int i = 0; i < rounds; ++i) {
    const std::int64_t start = NowNs();
    step(i);
    samples.push_back(NowNs() - start);
  }
  return QuantileUs(samples, 0.5);
}

}  // namespace

bool MeasureUpdateLatency(LatencyDriver& driver, int rounds, std::vector<ResultRow>& rows) {
  TimedDialog dialog;
  if (!dialog.Create()) {
    std::fprintf(stderr, "the dialog could not be created\n");
    return false;
  }
  Sink sink;
  // The thread posts one event to the sink for each bare wake and ends only when BareWait returns
  // false.
  std::thread bare_thread([&] {
    while (driver.BareWait()) QCoreApplication::postEvent(&sink, new QEvent(Sink::Type()));
  });
  Settle(200);

  std::vector<std::int64_t> shown, painted, bare, to_handler, handler;
  // Updates and bare wakes alternate in blocks of 20 so both see the same conditions. Counts round
  // up to whole blocks: with 3 rounds, 20 of each run; with 200, ten blocks give 200 of each.
  constexpr int kBlock = 20;
  bool ok = true;
  for (int done = 0; done < rounds && ok; done += kBlock) {
    for (int i = 0; i < kBlock && ok; ++i) {
      const int before = dialog.updates;
      dialog.painted_ns = 0;
      driver.PublishAndSignal();
      ok = RunEventsUntil([&] { return dialog.updates > before; }, std::chrono::milliseconds(10000));
      if (!ok) break;
      // Both differences are taken from the driver's send time, so shown equals to_handler plus
      // handler.
      shown.push_back(dialog.updated_ns - driver.SentNs());
      to_handler.push_back(dialog.handler_start_ns - driver.SentNs());
      handler.push_back(dialog.updated_ns - dialog.handler_start_ns);
      // A missing paint within 200 ms drops only that round's paint sample; it does not fail the
      // run.
      if (RunEventsUntil([&] { return dialog.painted_ns > dialog.updated_ns; }, std::chrono::milliseconds(200))) {
        painted.push_back(dialog.painted_ns - driver.SentNs());
      }
      Settle(2);
    }
    for (int i = 0; i < kBlock && ok; ++i) {
      const int before = sink.handled;
      driver.WakeBare();
      ok = RunEventsUntil([&] { return sink.handled > before; }, std::chrono::milliseconds(10000));
      if (!ok) break;
      bare.push_back(sink.handled_ns - driver.SentNs());
      Settle(2);
    }
  }
  // The field must contain the computer name of the last published variant, or the row fails even
  // when the latency is within target.
  const std::u16string last_shown = dialog.GetDlgItemText(IDC_USER_INFO);
  const bool shows_last = last_shown.find(SampleComputerName(driver.LastVariant())) != std::u16string::npos;

  // The handler's work step by step, on the record that the driver published last and the one before it,
  // which differ in one line as the driver's publications do: the field changes with every set.
  const int steps = std::max(rounds, 100);
  ESharedMemory segment;
  PublishedDocument read;
  const double read_us = MedianUs(steps, [&](int) { read = ReadPublishedDocument(segment); });
  VostrelLoginParams record;
  const double parse_us = MedianUs(steps, [&](int) { RecordFromDocument(read, record); });
  std::u16string report;
  const double report_us = MedianUs(steps, [&](int) { report = ShownReportText(record); });
  VostrelLoginParams previous;
  // The other variant's report is alternated with `report` in the timed step below, so each call
  // changes the field's text.
  previous.FromXml(SampleRecordDocument(driver.LastVariant() + 1).c_str(), "");
  const std::u16string other_report = ShownReportText(previous);
  const double set_text_us =
      MedianUs(steps, [&](int i) { dialog.SetDlgItemText(IDC_USER_INFO, i % 2 == 0 ? other_report : report); });
  const double time_us = MedianUs(steps, [&](int) { dialog.ShowUpdateTime(); });
  // For information: the whole text replaced and laid out again, as a field does when nothing is kept.
  auto* window = dynamic_cast<QtDialogWindow*>(dialog.Window());
  auto* edit = window != nullptr ? qobject_cast<QPlainTextEdit*>(window->Control(IDC_USER_INFO)) : nullptr;
  const QString plain[] = {QString::fromStdU16String(other_report), QString::fromStdU16String(report)};
  // Without the edit control this figure stays 0 and its note is skipped.
  const double replace_whole_us =
      edit == nullptr ? 0 : MedianUs(steps, [&](int i) { edit->setPlainText(plain[i % 2]); });
  // The handler as a whole, called directly while its code and data are warm, the field holding the other
  // record's report before each call.
  std::vector<std::int64_t> direct;
  for (int i = 0; i < steps; ++i) {
    // The field is reset outside the timed span, so each direct call has a new report to apply.
    dialog.SetDlgItemText(IDC_USER_INFO, other_report);
    const std::int64_t start = NowNs();
    dialog.OnUserDataUpdated();
    direct.push_back(NowNs() - start);
  }

  // The bare thread leaves its loop only once BareWait returns false, so the driver is stopped
  // before the thread is joined and before the dialog goes.
  driver.Stop();
  bare_thread.join();
  dialog.DestroyWindow();
  if (!ok || shown.empty() || bare.empty()) {
    std::fprintf(stderr, "the update measurement did not complete\n");
    return false;
  }

  ResultRow row;
  row.figure = "driver signal -> dialog shows the new report";
  const double shown_us = QuantileUs(shown, 0.5);
  const double bare_us = QuantileUs(bare, 0.5);
  row.value = Us(shown_us);
  row.baseline = Us(bare_us);
  // For example, 240 us shown against a 60 us bare path gives a ratio of 4.0.
  row.ratio = shown_us / bare_us;
  row.target = "<= 300 us";
  row.pass = shown_us <= kTargetUs && shows_last;
  row.notes.push_back("medians of " + std::to_string(shown.size()) + " updates; p90 " + Us(QuantileUs(shown, 0.9)) +
                      "; the last record is shown: " + (shows_last ? "yes" : "NO"));
  row.notes.push_back("signal -> the handler starts (wake, reset, post, dispatch) " + Us(QuantileUs(to_handler, 0.5)) +
                      "; the handler (the update command) " + Us(QuantileUs(handler, 0.5)) +
                      "; the same handler called directly, warm, " + Us(QuantileUs(direct, 0.5)));
  row.notes.push_back("the handler's steps, each alone: read (open, map, two agreeing copies) " + Us(read_us) +
                      ", parse " + Us(parse_us) + ", report " + Us(report_us) + ", set the report (one line changed) " +
                      Us(set_text_us) + ", set the time " + Us(time_us));
  if (replace_whole_us > 0) {
    row.notes.push_back("for information: the report field's text replaced whole (setPlainText) " +
                        Us(replace_whole_us));
  }
  if (!painted.empty()) {
    row.notes.push_back("until the report field begins to paint (for information): " + Us(QuantileUs(painted, 0.5)));
  }
  row.notes.push_back(
      "baseline: raw futex wake from the other process, a thread posts a Qt event, an empty "
      "handler takes it");
  rows.push_back(row);
  return true;
}

}  // namespace vostrel
