/*
 * Sorts context menu actions into those that navigate, reload, stop or open something elsewhere,
 * and the rest.
 */
#include "platform/core/page_context_menu.hpp"

namespace qel {

bool leaves_the_page(ContextMenuAction action) {
  // There is no default label, so compilers that warn about unhandled enumerators point here when
  // an action is added.
  switch (action) {
    case ContextMenuAction::go_back:
    case ContextMenuAction::go_forward:
    case ContextMenuAction::stop:
    case ContextMenuAction::reload:
    case ContextMenuAction::open_link:
    case ContextMenuAction::open_link_in_new_window:
    case ContextMenuAction::open_frame_in_new_window:
    case ContextMenuAction::open_image_in_new_window:
    case ContextMenuAction::open_video_in_new_window:
    case ContextMenuAction::open_audio_in_new_window:
      return true;
    case ContextMenuAction::other:
      break;
  }
  return false;
}

}  // namespace qel
