#pragma once
// Where window-wide overlays (alerts, the activity indicator, popovers) go.
namespace kit {

class View;

// The root view of near's window; without near (or when near is in no
// window), of the application's key window, else of the active window or
// the last one listed. nullptr when there is no window at all.
View* overlayHost(View* near = nullptr);

} // namespace kit
