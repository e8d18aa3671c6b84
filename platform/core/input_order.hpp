#pragma once
// One order for what the user gives a window: keys, pointer input and commands reach the page,
// or act, in the order in which they came, however far the page is behind.
//
// The toolkit hands keys to the page in order but keeps pointer input in a queue of its own, and
// a command acts at once; so what would overtake the keys still on their way to the page is held
// here: a mark is sent to the page behind those keys, and what waits goes on once the page
// reports the mark taken. The other way round, keys must not overtake the buttons handed to the
// page before them: the page counts the buttons it takes, and keys wait until it has taken every
// button handed to it. Whatever came after something held is held behind it. Nothing held is
// ever dropped or let go early: a page that does not respond is the user's to decide on.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace qel {

class InputOrder {
 public:
  using Mark = std::uint64_t;
  using Deliver = std::function<void()>;
  // A key goes on behind the keys before it, and behind the buttons before it once the page has
  // taken them; a button (a press or release the page counts) and a press (a drag's motion, the
  // wheel, a button the page does not count) must not overtake the keys; a hover (a motion with
  // no button down) only keeps its place behind what is held.
  enum class Input { key, button, press, hover };
  // What the page has taken, counted from its start.
  struct Taken {
    Mark marks = 0;
    std::uint64_t buttons = 0;
  };

  // `send_mark` sends the page a mark behind the keys handed to it so far: false when the page
  // cannot take one now (nothing is then waited for).
  explicit InputOrder(std::function<bool()> send_mark);

  // Input that came for the page: true when it goes on now; false when it is held, and
  // `deliver` hands it to the page later, in its turn.
  bool arrive(Input input, Deliver deliver);
  // A command given in the window: it acts now when nothing is ahead of it, else in its turn;
  // true when it has acted. A command given while another acts is part of it and acts at once.
  // An action may end the window and this with it.
  bool command(Deliver act);
  // The page's counts; a count of buttons above the one kept here means the page heard a button
  // not counted here, and counting goes on from the page's.
  void taken(Taken taken);
  // The page will not hear the buttons handed to it that it has not reported yet (something of
  // the window's own has taken the pointer from it): keys no longer wait for them.
  void buttons_forgone();
  // A new page counts its marks and buttons from none: what waited for the old page goes on, in
  // its order.
  void restart();

  bool holds() const { return !held_.empty(); }

 private:
  struct Held {
    Input input;
    std::uint64_t command;  // 0 for input
    Deliver deliver;
  };
  bool waits_for_page() const { return keys_ahead_ || taken_.marks < sent_; }
  bool waits_for_buttons() const { return taken_.buttons < buttons_; }
  bool waits(const Held& held);
  void pump();

  std::function<bool()> send_mark_;
  std::deque<Held> held_;
  Mark sent_ = 0;
  std::uint64_t buttons_ = 0;  // buttons handed to the page
  Taken taken_;
  std::uint64_t commands_ = 0;
  bool keys_ahead_ = false;  // keys went to the page after the last mark
  bool pumping_ = false;
  bool acting_ = false;
  // An action may destroy this; the pump looks here before it goes on.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace qel
