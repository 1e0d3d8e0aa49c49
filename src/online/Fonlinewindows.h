#pragma once
// The online logbooks in the program: while a log's QSO window is open, the
// uploads of that log (OnlineUploads, with the settings of LOGBOOKS.CFG); the
// QSO window's "&Labels" submenu "Online logbooks" - "Upload to Club Log (not
// uploaded)", "Upload to QRZ.com (not uploaded)", "Upload to Wavelog (not
// uploaded)", "Outbox...", "Online logbooks setup..." -; the main bar's panel
// "OnlinePanel"; the outbox window and the setup dialog.

namespace vellum {

class OnlineUploads;
class WindowHost;

void RegisterOnlineWindows(WindowHost &host);

/// The uploads of the open log; null without a log or before RegisterOnlineWindows.
OnlineUploads *OpenLogUploads(WindowHost &host);

} // namespace vellum
