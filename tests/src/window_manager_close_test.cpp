// The program itself on an X server of its own, closed the way a window manager closes it: the
// WM_DELETE_WINDOW message to its window, and no pointer or key event after it. It must end by
// itself.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace kelvora {
namespace {

// Limits each single wait, not the whole test.
constexpr int kPatienceMs = 60'000;  // a loaded machine starts the program slowly

// libxcb hands out events and replies allocated with malloc, and the caller has to free them.
struct FreeEvent {
  void operator()(void* event) const { std::free(event); }
};
using Event = std::unique_ptr<xcb_generic_event_t, FreeEvent>;

// The next event, or none when the server sends nothing within the time.
Event nextEvent(xcb_connection_t* x, int timeoutMs) {
  // libxcb may already have read events from the socket while it waited for a reply. Polling the
  // socket first would miss those and wait for nothing.
  if (Event queued{xcb_poll_for_event(x)}) return queued;
  pollfd socket{xcb_get_file_descriptor(x), POLLIN, 0};
  if (poll(&socket, 1, timeoutMs) <= 0) return nullptr;
  return Event(xcb_poll_for_event(x));
}

xcb_atom_t atom(xcb_connection_t* x, const char* name) {
  // The 0 asks the server to create the atom if it does not exist yet, so a name no client has
  // used still gets one.
  std::unique_ptr<xcb_intern_atom_reply_t, FreeEvent> reply(
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string windowName(xcb_connection_t* x, xcb_window_t window) {
  // The length is counted in units of four bytes, so 64 reads up to 256 bytes of the name.
  std::unique_ptr<xcb_get_property_reply_t, FreeEvent> reply(xcb_get_property_reply(
      x, xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr));
  if (!reply) return {};
  // The property's value has no terminating zero, so its length must be passed along.
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

TEST(WindowManagerClose, TheProgramEndsOnTheCloseMessageAlone) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is not installed (scripts/packages.txt lists it)";
  QProcess server;
  // With -displayfd 1 the server picks a free display number itself and writes it to its standard
  // output once it is ready, so tests running side by side do not clash. An output of "99" becomes
  // the display ":99" below.
  server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp")});
  ASSERT_TRUE(server.waitForStarted());
  ASSERT_TRUE(server.waitForReadyRead(kPatienceMs));
  const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine()).trimmed();

  xcb_connection_t* x = xcb_connect(display.toLatin1().constData(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(x), 0);
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(x, &xcb_disconnect);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  // Asks for the events of the root's child windows. This has to be in place before the program
  // starts, or the mapping of its window could be missed.
  const uint32_t watch = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &watch);
  xcb_flush(x);

  // A profile of its own, on the login screen: nothing else to wait for.
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("HOME"), home.path());
  // These variables take precedence over HOME, so values from the tester's own session would lead
  // the program out of the temporary profile.
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
    env.insert(QString::fromLatin1(variable), home.filePath(QString::fromLatin1(variable)));
  QProcess program;
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(QStringLiteral(KELVORA_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted());

  xcb_window_t window = XCB_WINDOW_NONE;
  // Other windows may be mapped as well; the loop goes on until the one with the program's name
  // appears, or until nothing arrives within the time.
  while (window == XCB_WINDOW_NONE) {
    Event event = nextEvent(x, kPatienceMs);
    ASSERT_TRUE(event) << "the window did not show";
    // The top bit marks events another client sent with SendEvent; it is masked off so that only
    // the kind is compared.
    if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
    const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
    if (windowName(x, mapped->window) == "Kelvora") window = mapped->window;
  }

  xcb_client_message_event_t close{};
  close.response_type = XCB_CLIENT_MESSAGE;
  // Says that the data is made of 32-bit values, which is how the two fields below are read.
  close.format = 32;
  close.window = window;
  close.type = atom(x, "WM_PROTOCOLS");
  close.data.data32[0] = atom(x, "WM_DELETE_WINDOW");
  close.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the X server delivers the message to the client that created the
  // window, which is the program. The flush below is needed because libxcb buffers requests.
  xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
  xcb_flush(x);

  // Nothing else is sent to the program, so if it needs a further event to notice the close, this
  // wait runs out.
  ASSERT_TRUE(program.waitForFinished(kPatienceMs)) << "the close message was not acted on";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  server.terminate();
  server.waitForFinished();
}

}  // namespace
}  // namespace kelvora
