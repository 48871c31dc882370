#pragma once
// The program's one panel link with the main window's job on it, and the
// operations on the link that also show their effect on the main window.
//
//   ProgramLink             the link (PanelLink) and the job that runs on it
//   Link                    the program's one instance
//   TransferRunning         a job or a transfer started by other means: no command may start
//   another AllocateReceiveBuffer   start-up: the 9000-byte receive buffer for the whole run
//   ReleaseReceiveBuffer    panelCB: give it back when the main window closes
//   EndTransfer             the transfer is over: counters 0, idle, progress display 0.0
//   ResetLink               after a database file was saved: the link forgets the panel's mode
//   ShowProgress            block-count display and progress display of a block count

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "transfer/history.h"
#include "transfer/job_rules.h"
#include "transfer/panel_link.h"

// A job as the user asked for it: its transfers in order and what they have
// brought so far (transfer_job.h).
struct TransferJob {
  bool running = false;
  PanelCommand command = PanelCommand::READ;
  std::vector<Phase> phases;
  std::size_t at = 0;
  bool awaiting_poll = false;               // the first transfer waits for a poll's answer
  std::vector<std::uint8_t> written_image;  // a send's image, fixed when the job starts
  std::vector<std::uint8_t> first_read;     // a confirmed read's (or backup's) first image
  std::string backup_path;                  // once the backup is saved
  HistoryEntry note;                        // what the history will say of it (transfer_job.cpp)
};

class ProgramLink : public PanelLink {
 public:
  // A fresh start's link: no port, no panel, nothing loaded or received, no job.
  void ResetState() {
    Reset();
    job_ = TransferJob{};
  }
  bool TransferRunning() const { return job_.running || State().transfer_active; }
  const TransferJob& Job() const { return job_; }
  // Told once each job has ended (its line shown, after the boxes it gave).
  void SetJobEndedHandler(void (*handler)()) { job_ended_ = handler; }

 private:
  // The job is run by transfer_job.cpp alone: no other file changes it.
  friend struct JobSteps;
  TransferJob job_;
  void (*job_ended_)() = nullptr;
};

ProgramLink& Link();

bool TransferRunning();

void AllocateReceiveBuffer();
void ReleaseReceiveBuffer();

void EndTransfer();
void ResetLink(bool clear_model);
void ShowProgress(int blocks);
