// The window "main" and its web view, over GTK 3 and WebKitGTK 4.1.
#include "webview/boot_watch.h"
#include "webview/browser_args.h"
#include "webview/gobject.h"
#include "webview/invoke.h"
#include "webview/media_plugins.h"
#include "webview/mic_dialog.h"
#include "webview/origin.h"
#include "webview/scheme.h"
#include "webview/webview.h"
#include "webview/window_fit.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

namespace skarvel::webview {

namespace {

class GtkShellWindow final : public Window {
 public:
  explicit GtkShellWindow(GtkWindow* window) : window_(window) {
    g_signal_connect(window, "window-state-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer self) -> gboolean {
                       static_cast<GtkShellWindow*>(self)->fullscreen_ =
                           (e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
                       return FALSE;
                     }),
                     this);
  }
  bool is_fullscreen() override { return fullscreen_; }
  void set_fullscreen(bool on) override {
    if (on)
      gtk_window_fullscreen(window_);
    else
      gtk_window_unfullscreen(window_);
  }

 private:
  GtkWindow* window_;
  bool fullscreen_ = false;
};

std::string random_token() {
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", g_random_int());
    token += part;
  }
  return token;
}

// The app's data folder: the page's local storage and database, and what the shell keeps.
std::filesystem::path data_folder(const Config& config) {
  return std::filesystem::path(g_get_user_data_dir()) / config.identifier;
}

// Persistent storage for the page's local storage and database, per application.
WebKitWebContext* new_context(const Config& config) {
  std::filesystem::path data = data_folder(config);
  std::filesystem::path cache = std::filesystem::path(g_get_user_cache_dir()) / config.identifier;
  GRef<WebKitWebsiteDataManager> manager = adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  return WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(), nullptr));
}

struct FeatureListUnref {
  void operator()(WebKitFeatureList* l) const {
    if (l) webkit_feature_list_unref(l);
  }
};

// Turns a WebKit feature on by its identifier when this WebKit has it and leaves it
// off; answers whether it is on now.
bool switch_on_feature(WebKitSettings* settings, const char* id) {
  std::unique_ptr<WebKitFeatureList, FeatureListUnref> all(webkit_settings_get_all_features());
  if (!all) return false;
  for (gsize i = 0; i < webkit_feature_list_get_length(all.get()); ++i) {
    WebKitFeature* f = webkit_feature_list_get(all.get(), i);
    if (g_strcmp0(webkit_feature_get_identifier(f), id) != 0) continue;
    if (!webkit_settings_get_feature_enabled(settings, f)) webkit_settings_set_feature_enabled(settings, f, TRUE);
    return webkit_settings_get_feature_enabled(settings, f) != FALSE;
  }
  return false;
}

void apply_settings(WebKitWebView* view, const WindowConfig& window, const TestHooks& test) {
  BrowserSwitches switches = read_browser_args(window.browser_args);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  webkit_settings_set_enable_media_stream(settings, TRUE);  // the microphone, behind the permission check
  // Films are saved as videos recorded from the page's canvas and sound.
  if (!switch_on_feature(settings, "MediaRecorder")) g_printerr("skarvel: this web view has no media recorder\n");
  webkit_settings_set_enable_mock_capture_devices(settings, test.mock_capture_devices ? TRUE : FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(settings, switches.media_without_gesture ? FALSE : TRUE);
  webkit_settings_set_hardware_acceleration_policy(
      settings, switches.force_gpu ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                   : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

// Only the app's own page, and the empty documents its frames start with.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  bool allowed = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
                 (is_app_uri(uri) || is_inherited_empty_document(uri));
  if (allowed) {
    webkit_policy_decision_use(decision);
  } else {
    g_printerr("skarvel: refused to open %s\n", uri ? uri : "(nothing)");
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// The microphone for push-to-talk, for the app's own page only, once the player
// has allowed it; nothing else. WebKit says nothing of which frame asks: it
// refuses frames of other origins itself, unless the page delegates the
// microphone to one with allow=.
gboolean permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer mic) {
  const char* uri = webkit_web_view_get_uri(view);
  bool ours = uri && is_app_uri(uri);
  bool allow = false;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (ours && webkit_user_media_permission_is_for_audio_device(media) &&
        !webkit_user_media_permission_is_for_video_device(media) &&
        !webkit_user_media_permission_is_for_display_device(media)) {
      static_cast<MicDialog*>(mic)->request(request);
      return TRUE;
    }
  } else if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    allow = ours;  // device names, so the page can tell microphones apart
  }
  if (allow)
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

void paint_background(GtkWidget* window, WebKitWebView* view, Rgba c) {
  GdkRGBA colour{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
  webkit_web_view_set_background_color(view, &colour);
  char css[96];
  std::snprintf(css, sizeof css, "window { background-color: rgba(%d,%d,%d,%.3f); }", c.r, c.g, c.b, c.a / 255.0);
  GRef<GtkCssProvider> provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The icon in every size given; one that does not decode is left out.
void set_icons(GtkWindow* window, const std::vector<std::span<const std::uint8_t>>& pngs) {
  GList* list = nullptr;
  for (auto png : pngs) {
    GRef<GdkPixbufLoader> loader = adopt(gdk_pixbuf_loader_new_with_type("png", nullptr));
    if (!loader || !gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr) ||
        !gdk_pixbuf_loader_close(loader.get(), nullptr))
      continue;
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get()))
      list = g_list_append(list, g_object_ref(pixbuf));
  }
  if (list) gtk_window_set_icon_list(window, list);
  g_list_free_full(list, g_object_unref);
}

// The monitor the window opens on: the one under the pointer, where the user
// is looking, else the primary one, else the first.
GdkMonitor* opening_monitor(GdkDisplay* display) {
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
      int x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      if (GdkMonitor* m = gdk_display_get_monitor_at_point(display, x, y)) return m;
    }
  }
  if (GdkMonitor* m = gdk_display_get_primary_monitor(display)) return m;
  return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

// The monitor's work area, or the whole monitor when the work area is no
// sound answer; nothing without a monitor.
std::optional<Rect> usable_area(GdkMonitor* monitor) {
  if (!monitor) return std::nullopt;
  GdkRectangle r{};
  gdk_monitor_get_workarea(monitor, &r);
  if (r.width > 0 && r.height > 0) return Rect{r.x, r.y, r.width, r.height};
  gdk_monitor_get_geometry(monitor, &r);
  if (r.width > 0 && r.height > 0) return Rect{r.x, r.y, r.width, r.height};
  return std::nullopt;
}

void set_smallest(GtkWindow* win, Size smallest) {
  GdkGeometry hints{};
  hints.min_width = smallest.w;
  hints.min_height = smallest.h;
  gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
}

}  // namespace

void post_to_event_loop(std::function<void()> fn) {
  // An idle source per post: sources of one priority run in the order they were attached.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      +[](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)), +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

void run(const ShellSettings& settings) {
  if (!settings.config) throw std::runtime_error("no configuration");
  const Config& config = *settings.config;
  const WindowConfig& wc = config.window;
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    if (!display && !wayland) throw std::runtime_error("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    throw std::runtime_error(std::string("cannot open the display ") + (display ? display : wayland));
  }
  g_set_prgname(config.identifier.c_str());
  g_set_application_name(config.product_name.c_str());
  // Before the web view's process is started, which inherits the environment.
  offer_media_plugins(config.identifier);

  GRef<WebKitWebContext> context = adopt(new_context(config));
  GRef<WebKitUserContentManager> content = adopt(webkit_user_content_manager_new());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) throw std::runtime_error("the window could not be created");
  GtkWindow* win = GTK_WINDOW(window);
  gtk_window_set_title(win, wc.title.c_str());
  gtk_window_set_role(win, wc.label.c_str());
  // The configured size where it fits the monitor it opens on; as configured
  // when the display names no monitor. The window manager's frame is not known
  // before the window maps: the manager keeps the frame inside the work area
  // itself (openbox shrinks the window by the frame), and the frame's own
  // thickness is all the window sits off the middle.
  std::optional<Placement> opening;
  if (std::optional<Rect> area = usable_area(opening_monitor(gdk_display_get_default())))
    opening = fit_window({wc.width, wc.height}, {wc.min_width, wc.min_height}, *area);
  Size size = opening ? opening->content : Size{wc.width, wc.height};
  gtk_window_set_default_size(win, size.w, size.h);
  set_smallest(win, opening ? opening->smallest : Size{wc.min_width, wc.min_height});
  gtk_window_set_resizable(win, wc.resizable);
  gtk_window_set_deletable(win, wc.closable);
  set_icons(win, settings.icons);
  if (wc.centre && opening)
    gtk_window_move(win, opening->x, opening->y);
  else if (wc.centre)
    gtk_window_set_position(win, GTK_WIN_POS_CENTER);

  // Sound may start without a gesture when the arguments say so; the default holds back sound.
  bool autoplay = read_browser_args(wc.browser_args).media_without_gesture;
  GRef<WebKitWebsitePolicies> policies = adopt(webkit_website_policies_new_with_policies(
      "autoplay", autoplay ? WEBKIT_AUTOPLAY_ALLOW : WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND, nullptr));
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                            "user-content-manager", content.get(), "website-policies",
                                            policies.get(), nullptr));
  if (!view) throw std::runtime_error("the web view could not be created");
  apply_settings(view, wc, settings.test);
  paint_background(window, view, wc.background);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  // Asked over the window; it outlives the view, which goes with the window inside the loop.
  MicDialog mic(win, mic_answer_file(data_folder(config)), settings.test.mic_answer);
  g_signal_connect(view, "permission-request", G_CALLBACK(permission_request), &mic);

  GtkShellWindow shell_window(win);
  const auto& granted = config.capability.windows;
  auto bridge = std::make_shared<Bridge>(view, &shell_window, settings.handler, random_token(),
                                         std::find(granted.begin(), granted.end(), wc.label) != granted.end());
  bridge->attach(content.get());
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer b) { static_cast<Bridge*>(b)->detach(); }),
                   bridge.get());
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer b) {
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<Bridge*>(b)->page_loaded();
                   }),
                   bridge.get());
  // A crashed page is loaded again, a few times at most, rather than leaving a blank window.
  int reloads_left = 3;
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitWebProcessTerminationReason reason, gpointer left) {
                     int& n = *static_cast<int*>(left);
                     g_printerr("skarvel: the page's process ended (%s)%s\n",
                                reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory",
                                n > 0 ? "; loading it again" : "");
                     if (n-- > 0) webkit_web_view_reload(v);
                   }),
                   &reloads_left);
  // Only under the start-up benchmark is anything evaluated in the page.
  std::optional<BootWatch> boot_watch;
  if (settings.bench_boot) {
    boot_watch.emplace(view);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer w) {
                       if (event == WEBKIT_LOAD_FINISHED) static_cast<BootWatch*>(w)->page_loaded();
                     }),
                     &*boot_watch);
    g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer w) { static_cast<BootWatch*>(w)->stop(); }),
                     &*boot_watch);
  }
  AppScheme scheme(settings.asset, bridge);
  scheme.attach(context.get());

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
  std::string start = std::string(kOrigin) + "/" + wc.page;
  webkit_web_view_load_uri(view, start.c_str());
  gtk_widget_show_all(window);
  if (wc.fullscreen) gtk_window_fullscreen(win);
  gtk_window_present(win);

  gtk_main();
  bridge->detach();
}

}  // namespace skarvel::webview
