#pragma once
// Notifications the sharing layer posts through kit::NotificationCenter.

namespace sharing {

// Posted after a share went through (by the sharers, and by the application
// for a share that came back from another app as a success), with no sender.
inline constexpr char kSendFinishedNotification[] = "ShareSendFinished";

} // namespace sharing
