#include "app/vostrelntester_dlg.h"

#include "app/main_dialog_template.h"
#include "app/main_icon.h"
#include "app/resource.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "services/system_time.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

constexpr std::u16string_view kWaitingMessage = u"Event set, waiting for response from vostreln3.exe...\n";
constexpr std::u16string_view kStartText = u"Start vostreln3.exe";
constexpr std::u16string_view kTerminateText = u"Terminate vostreln3.exe";

}  // namespace

CVostrelntesterDlg::CVostrelntesterDlg(Dialog* parent) : CVostrelntesterDlg(SystemCompanionControl(), parent) {}

CVostrelntesterDlg::CVostrelntesterDlg(CompanionControl& companion, Dialog* parent)
    : Dialog(MainDialogTemplate(), parent), m_hIcon(LoadMainIcon()), m_companion(companion) {}

CVostrelntesterDlg::~CVostrelntesterDlg() {
  // The thread goes first: it must not outlive anything it could touch.
  if (m_pNotifyThread) VostrelN3NotiyThread::StopAndDelete(m_pNotifyThread);
  m_pNotifyThread = nullptr;
  m_sharedMemory.Close();
}

bool CVostrelntesterDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  SetIcon(m_hIcon, true);
  SetIcon(m_hIcon, false);
  // Where the system keeps no such names, the fields keep the ones it gives them.
  SetDlgItemAccessibleName(IDC_USER_INFO, kReportFieldName);
  SetDlgItemAccessibleName(IDC_UPDATE_TIME, kUpdateTimeFieldName);

  OnTriggerUpdate();

  m_pNotifyThread = std::make_unique<VostrelN3NotiyThread>(&m_threadPoster);
  // As while the notice event cannot be had, the dialog works on without notices; the report says so.
  if (!m_pNotifyThread->Start()) m_pNotifyThread = nullptr;

  m_bCompanionRunning = m_companion.IsRunning();
  UpdateCompanionButton();

  // Replaces the waiting message that OnTriggerUpdate appended.
  SetDlgItemText(IDC_USER_INFO, ReadReport());

  SetTimer(kTimerId, kTimerPeriodMs);
  return true;
}

void CVostrelntesterDlg::OnOK() {
  // Enter never closes the dialog.
}

void CVostrelntesterDlg::OnCancel() { Dialog::OnCancel(); }

void CVostrelntesterDlg::OnCommand(int command_id) {
  switch (command_id) {
    case IDC_TRIGGER_UPDATE:
      OnTriggerUpdate();
      break;
    case ID_USER_DATA_UPDATED:
      OnUserDataUpdated();
      break;
    case IDC_SET_AUTH_FAILED:
      OnSetAuthFailed();
      break;
    case IDC_START_TERMINATE:
      OnStartTerminate();
      break;
    default:
      Dialog::OnCommand(command_id);
      break;
  }
}

void CVostrelntesterDlg::UpdateCompanionButton() {
  EnableDlgItem(IDC_START_TERMINATE, true);
  m_nCompanionWaitTicks = 0;
  SetDlgItemText(IDC_START_TERMINATE, m_bCompanionRunning ? kTerminateText : kStartText);
  EnableDlgItem(IDC_TRIGGER_UPDATE, m_bCompanionRunning);
}

void CVostrelntesterDlg::OnTimer(int timer_id) {
  if (timer_id == kTimerId) {
    const bool running = m_companion.IsRunning();
    if (running != m_bCompanionRunning) {
      m_bCompanionRunning = running;
      UpdateCompanionButton();
    } else if (m_nCompanionWaitTicks > 0) {
      --m_nCompanionWaitTicks;
      if (m_nCompanionWaitTicks == 0) UpdateCompanionButton();
    }
    if (m_nTriggerWaitTicks != 0) {
      --m_nTriggerWaitTicks;
      if (m_nTriggerWaitTicks == 0) EnableDlgItem(IDC_TRIGGER_UPDATE, m_bCompanionRunning);
    }
    // The thread learns only after the dialog has shown its first report whether it can have the notice
    // event, and tries again once a second: the report tells each change of that.
    if (m_pNotifyThread != nullptr && m_pNotifyThread->NoticeError() != m_shownNoticeError) {
      SetDlgItemText(IDC_USER_INFO, ReadReport());
    }
  }
  Dialog::OnTimer(timer_id);
}

void CVostrelntesterDlg::OnTriggerUpdate() {
  EnableDlgItem(IDC_TRIGGER_UPDATE, false);
  m_nTriggerWaitTicks = 1;
  // Appended to whatever the field holds, the user's own text included.
  SetDlgItemText(IDC_USER_INFO, GetDlgItemText(IDC_USER_INFO) + std::u16string(kWaitingMessage));
  SetNamedEvent(kSetUserDataEventName);
}

void CVostrelntesterDlg::OnSetAuthFailed() { SetNamedEvent(kAuthFailedEventName); }

std::u16string CVostrelntesterDlg::ReadReport() {
  // The values are for an engineer to read exactly: each line break, control and invisible character in
  // them shows as its code, so that no value passes for a report line or hides part of itself. The rest of
  // the text (a failure's object name) is shown the same way; the person's form does both.
  std::u16string report = ReadPublishedData(m_sharedMemory, ReportReader::kPerson);
  const auto append_line = [&report](std::u16string_view line) {
    if (!report.empty() && report.back() != u'\n') report += u'\n';
    report += line;
  };
  m_shownNoticeError = platform::Error::kNone;
  if (m_pNotifyThread == nullptr) {
    append_line(kNoLiveUpdatesText);
  } else if (const platform::Error cause = m_pNotifyThread->NoticeError(); cause != platform::Error::kNone) {
    m_shownNoticeError = cause;
    append_line(std::u16string(kNoNoticeEventText) + Utf8ToWide(platform::ErrorName(cause)) +
                std::u16string(kNoNoticeEventTextEnd));
  }
  if (!m_companion.AtConsole()) append_line(kOutsideConsoleText);
  return report;
}

void CVostrelntesterDlg::OnUserDataUpdated() {
  SetDlgItemText(IDC_USER_INFO, ReadReport());
  ShowUpdateTime();
  m_nTriggerWaitTicks = 0;
  EnableDlgItem(IDC_TRIGGER_UPDATE, m_bCompanionRunning);
}

void CVostrelntesterDlg::ShowUpdateTime() { SetDlgItemText(IDC_UPDATE_TIME, FormatSystemTime(CurrentSystemTime())); }

void CVostrelntesterDlg::OnStartTerminate() {
  m_nCompanionWaitTicks = 2;
  m_nTriggerWaitTicks = 2;
  EnableDlgItem(IDC_TRIGGER_UPDATE, false);
  EnableDlgItem(IDC_START_TERMINATE, false);
  // The state seen at the last check decides; no new check is made here.
  if (m_bCompanionRunning) {
    m_companion.RequestShutdown();
  } else {
    m_companion.Start();
  }
}

}  // namespace vostrel
