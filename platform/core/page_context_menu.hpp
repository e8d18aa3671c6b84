#pragma once
// The web view's own context menu keeps what edits, copies and inspects, and loses the items
// that would leave or reload the page, and with it the document, behind the page's back.

namespace qel {

// What a context menu item does, as far as the rule tells items apart.
enum class ContextMenuAction {
  go_back,
  go_forward,
  stop,
  reload,
  open_link,
  open_link_in_new_window,
  open_frame_in_new_window,
  open_image_in_new_window,
  open_video_in_new_window,
  open_audio_in_new_window,
  other,  // editing, copying, spelling, inspecting, the page's own items
};

bool leaves_the_page(ContextMenuAction action);

}  // namespace qel
