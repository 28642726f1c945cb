/*
 * Asks the player about the microphone in a modal GTK dialog and answers WebKit's permission
 * requests from the result. request() wraps each request in a callback and hands it to
 * permission_, which runs it at once from a kept answer or calls ask() to open the dialog. The
 * dialog ends in answered() or in its destroy handler, and both report to permission_, which then
 * runs the waiting callbacks. Both endings clear dialog_ before they report, since a callback may
 * lead to a new question.
 */
#include "webview/mic_dialog.h"

#include "webview/gobject.h"

#include <memory>
#include <utility>

namespace skarvel::webview {

// The answer file is read here, while permission_ is built; a later change to the file by another
// program is not noticed.
MicDialog::MicDialog(GtkWindow* parent, std::filesystem::path answer_file, std::optional<bool> test_answer)
    : parent_(parent), permission_(std::move(answer_file)), test_answer_(test_answer) {}

MicDialog::~MicDialog() {
  // The idle callback holds a bare pointer to this object, so it must not run after it.
  if (test_source_) g_source_remove(test_source_);
  if (dialog_) {
    // Disconnected first, or destroying the dialog would run the destroy handler and call into
    // permission_ during teardown.
    g_signal_handlers_disconnect_by_data(dialog_, this);
    gtk_widget_destroy(dialog_);
  }
}

void MicDialog::request(WebKitPermissionRequest* request) {
  // Held until answered; a request let go unanswered is denied by WebKit itself.
  auto held = std::make_shared<GRef<WebKitPermissionRequest>>(
      adopt(WEBKIT_PERMISSION_REQUEST(g_object_ref(request))));
  // std::function copies its target, so the reference sits behind a shared_ptr: all copies share
  // it, and the last one to go drops it.
  permission_.request(
      [held](bool allow) {
        if (allow)
          webkit_permission_request_allow(held->get());
        else
          webkit_permission_request_deny(held->get());
      },
      [this] { ask(); });
}

void MicDialog::ask() {
  GtkWidget* d = gtk_message_dialog_new(parent_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                        "Let Skarvel use your microphone for squad voice?");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(d),
      "Your squad hears you only while you hold Z, or LB on a controller. Skarvel keeps your answer.");
  gtk_dialog_add_buttons(GTK_DIALOG(d), "Don't allow", GTK_RESPONSE_REJECT, "Allow", GTK_RESPONSE_ACCEPT, nullptr);
  // Enter refuses, so a stray key press cannot turn the microphone on.
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_REJECT);
  gtk_window_set_title(GTK_WINDOW(d), "Squad voice");
  dialog_ = d;
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog*, int response, gpointer self) {
                     static_cast<MicDialog*>(self)->answered(response);
                   }),
                   this);
  // Gone with the window before an answer: nothing is kept, the next request asks again.
  g_signal_connect(d, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                     auto* self = static_cast<MicDialog*>(p);
                     // GTK can emit destroy more than once for a widget; the null pointer makes a
                     // repeat do nothing.
                     if (!self->dialog_) return;
                     self->dialog_ = nullptr;
                     self->permission_.dismissed();
                   }),
                   this);
  // Connected before the dialog is shown, because showing it is what emits map.
  if (test_answer_) {
    g_signal_connect(d, "map", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                       auto* self = static_cast<MicDialog*>(p);
                       if (self->test_source_) return;
                       self->test_source_ = g_idle_add(
                           +[](gpointer p) -> gboolean {
                             auto* self = static_cast<MicDialog*>(p);
                             // Cleared first: returning G_SOURCE_REMOVE ends this source, and the
                             // destructor must not remove an id that is already gone.
                             self->test_source_ = 0;
                             bool allow = *self->test_answer_;
                             g_printerr("skarvel: the microphone question answered \"%s\" by the test hook\n",
                                        allow ? "Allow" : "Don't allow");
                             if (self->dialog_)
                               gtk_dialog_response(GTK_DIALOG(self->dialog_),
                                                   allow ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_REJECT);
                             return G_SOURCE_REMOVE;
                           },
                           self);
                     }),
                     this);
  }
  gtk_widget_show_all(d);
  gtk_window_present(GTK_WINDOW(d));
}

void MicDialog::answered(int response) {
  GtkWidget* d = std::exchange(dialog_, nullptr);
  if (d) {
    // Without this, the destroy below would count as a dismissal as well as an answer.
    g_signal_handlers_disconnect_by_data(d, this);
    gtk_widget_destroy(d);
  }
  if (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_REJECT) {
    permission_.answer(response == GTK_RESPONSE_ACCEPT);
    if (!permission_.store_error().empty())
      g_printerr("skarvel: the microphone answer holds for this run only: %s\n", permission_.store_error().c_str());
  } else {
    permission_.dismissed();  // closed with Escape or the window's close button: no answer
  }
}

}  // namespace skarvel::webview
