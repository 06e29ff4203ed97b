#pragma once
// The tester's main dialog: shows the user data that the driver published, refreshes it when the driver
// signals, and offers the buttons that exercise the exchange with the driver and the companion.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dialog/dialog.h"
#include "dialog/icon.h"
#include "exchange/command_poster.h"
#include "exchange/notify_thread.h"
#include "exchange/shared_memory.h"
#include "services/companion_control.h"

namespace vostrel {

// Closes the report when the notification thread could not be started: the dialog then works on, but shows
// a new record only when it is opened again.
inline constexpr std::u16string_view kNoLiveUpdatesText =
    u"The update notification thread could not be started: new data from the driver is not shown.\n";

// Closes the report while the notice event cannot be opened (another account made it with a list that keeps
// us out, or the name is held by something else): between the two parts stands the reason, as
// platform::ErrorName gives it. The line goes again once the thread gets the event.
inline constexpr std::u16string_view kNoNoticeEventText =
    u"The notice event \"Tapix4GetUserData\" could not be opened (";
inline constexpr std::u16string_view kNoNoticeEventTextEnd =
    u"): new data from the driver is not shown until it can be.\n";

// Closes the report when the tester runs outside the console session (a remote desktop, a second user): the
// companion counts only there, so none is found and Trigger update stays disabled.
inline constexpr std::u16string_view kOutsideConsoleText =
    u"This session is not the console session: vostreln3.exe counts only there, and none started from here "
    u"does.\n";

// What screen readers call the report field and the time field. The order of the controls would name the
// report field after the button before it and the time field after the report's label.
inline constexpr std::u16string_view kReportFieldName =
    u"The following user information was collected by vostreln3.exe";
inline constexpr std::u16string_view kUpdateTimeFieldName = u"Information updated";

// The notification thread posts through the dialog (a member poster, see below): the framework queues the
// command for the window's thread.
class CVostrelntesterDlg : public Dialog, public CommandPoster {
 public:
  static constexpr int kTimerId = 1;
  static constexpr int kTimerPeriodMs = 1000;

  explicit CVostrelntesterDlg(Dialog* parent = nullptr);
  // With other companion operations (tests).
  explicit CVostrelntesterDlg(CompanionControl& companion, Dialog* parent = nullptr);
  ~CVostrelntesterDlg() override;

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(int timer_id) override;
  void OnCommand(int command_id) override;
  bool PostCommand(int command_id) override { return Dialog::PostCommand(command_id); }

  void OnTriggerUpdate();
  void OnSetAuthFailed();
  void OnUserDataUpdated();
  void OnStartTerminate();
  void UpdateCompanionButton();
  void ShowUpdateTime();
  // The report of the published record, with kNoLiveUpdatesText behind it when no notification thread runs,
  // or the kNoNoticeEventText line while the thread cannot open the notice event, and kOutsideConsoleText
  // outside the console session.
  std::u16string ReadReport();

  const Icon& OnQueryDragIcon() const { return m_hIcon; }

  // State, for tests.
  bool CompanionRunning() const { return m_bCompanionRunning; }
  std::int32_t CompanionWaitTicks() const { return m_nCompanionWaitTicks; }
  std::int32_t TriggerWaitTicks() const { return m_nTriggerWaitTicks; }

 private:
  // What the notification thread posts through. Not the dialog itself: the destructor stops the thread in
  // its body, when a derived class's part is gone already and the object's dispatch table is being switched
  // under the thread's virtual call. A member stays whole until the body has run.
  class ThreadPoster final : public CommandPoster {
   public:
    explicit ThreadPoster(Dialog& dialog) : dialog_(dialog) {}
    bool PostCommand(int command_id) override { return dialog_.PostCommand(command_id); }

   private:
    Dialog& dialog_;
  };

  Icon m_hIcon;
  ESharedMemory m_sharedMemory;
  ThreadPoster m_threadPoster{*this};
  std::unique_ptr<VostrelN3NotiyThread> m_pNotifyThread;
  // Why the notice event could not be opened, as the report in the field last said (kNone: it said nothing).
  platform::Error m_shownNoticeError = platform::Error::kNone;
  bool m_bCompanionRunning = false;
  std::int32_t m_nCompanionWaitTicks = 2;
  std::int32_t m_nTriggerWaitTicks = 0;
  CompanionControl& m_companion;
};

}  // namespace vostrel
