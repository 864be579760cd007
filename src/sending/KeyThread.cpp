#include "sending/KeyThread.h"

#include <QGuiApplication>

#if defined(__linux__) && __has_include(<xcb/xinput.h>)
#define LERNO_X11_KEYS 1
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <thread>
#include <vector>
#endif

namespace lerno {

#if defined(LERNO_X11_KEYS)
namespace {

// A second connection to the display: the X Input extension (2) lets any number of clients
// select a window's key events, so this one hears each key as the window's own connection
// does, on a thread that nothing else holds up. (Core key events would not do: a client that
// selects them through the extension, as Qt does, takes them from every other.)
class X11KeyThread final : public KeyThread {
public:
  X11KeyThread(xcb_connection_t* connection, std::uint8_t extension, DirectKeys& keys)
      : connection_(connection), extension_(extension), keys_(keys) {
    readKeysyms();
    thread_ = std::thread([this] { run(); });
  }
  ~X11KeyThread() override {
    // Wakes the thread out of its wait: the connection reports an error and the loop ends.
    shutdown(xcb_get_file_descriptor(connection_), SHUT_RDWR);
    thread_.join();
    xcb_disconnect(connection_);
  }

private:
  void readKeysyms() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    first_ = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr);
    if (!mapping)
      return;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    for (int k = 0; k < count; ++k)
      keysyms_.push_back(keysyms[k * mapping->keysyms_per_keycode]); // unshifted
    std::free(mapping);
  }
  std::uint32_t keysymOf(std::uint32_t keycode) const {
    return keycode >= first_ && keycode - first_ < keysyms_.size() ? keysyms_[keycode - first_] : 0;
  }

  void run() {
    // Where allowed, ahead of busy programs, as the sound's own threads.
    sched_param priority{};
    priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
      handle(event);
      std::free(event);
    }
  }

  void handle(xcb_generic_event_t* event) {
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
      return;
    const auto* key = reinterpret_cast<const xcb_input_key_press_event_t*>(event);
    if (key->extension != extension_ ||
        (key->event_type != XCB_INPUT_KEY_PRESS && key->event_type != XCB_INPUT_KEY_RELEASE))
      return;
    // The keyboard's repeat comes as presses of a held key, marked; nothing to do for them.
    if (key->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT)
      return;
    keys_.keyEvent(key->detail, keysymOf(key->detail), key->event_type == XCB_INPUT_KEY_PRESS);
  }

  xcb_connection_t* connection_;
  std::uint8_t extension_;
  DirectKeys& keys_;
  std::vector<std::uint32_t> keysyms_;
  std::uint32_t first_ = 0;
  std::thread thread_;
};

} // namespace

std::unique_ptr<KeyThread> StartKeyThread(std::uintptr_t window, DirectKeys& keys) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    return nullptr;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return nullptr;
  }
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
  xcb_input_xi_query_version_reply_t* version =
      extension && extension->present
          ? xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 0), nullptr)
          : nullptr;
  const bool versionTwo = version && version->major_version >= 2;
  std::free(version);
  if (!versionTwo) {
    xcb_disconnect(connection);
    return nullptr;
  }
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE};
  const xcb_void_cookie_t selected =
      xcb_input_xi_select_events_checked(connection, static_cast<xcb_window_t>(window), 1, &mask.head);
  if (xcb_generic_error_t* error = xcb_request_check(connection, selected)) {
    std::free(error);
    xcb_disconnect(connection);
    return nullptr;
  }
  return std::make_unique<X11KeyThread>(connection, extension->major_opcode, keys);
}

#else

std::unique_ptr<KeyThread> StartKeyThread(std::uintptr_t, DirectKeys&) { return nullptr; }

#endif

} // namespace lerno
