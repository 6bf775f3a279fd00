// A front end's conversation with the windows of one start: the form it
// opened and every form shown above it while it is open (a program that form
// starts, and what that one starts), each a window with its own form session.
// Each window has an id: its form's name, with ":2", ":3" … after it for a
// second or third open window of that name. An input line goes to the window
// its "form" key names, else to the top window; the line goes on without that
// key. After the line has run, follow() gives the lines that tell the front
// end what happened to the other windows, in this order:
//   {"windowClosed":ID}  for each window whose form was unloaded or hidden,
//    top first;
//   {"windowChanges":{"window":ID,"changes":[…]}}  for each window the line
//    did not go to whose description changed (a caller re-reading the
//    record that the program it started saved, say);
//   {"windowOpened":{"window":ID,"form":NAME,"caption":…,"caller":ID,
//    "modal":true|false},"description":{…}}  for each form shown above the
//    others since the line began (its caller is the window below it; it is
//    modal when its caller was disabled by its start, as a synchronous
//    program holds its caller until it returns).
// The first window is the start's own: it is never reported closed here (its
// front end sees its form unload).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/form_session.h"
#include "platform/forms/json.h"

namespace orv::forms {

class FormWindows {
public:
    explicit FormWindows(Ref<Form> root);

    // The window `text` goes to, and the line without its "form" key; error 5
    // for a "form" that names no open window (nothing has run).
    struct Routed {
        FormSession* session = nullptr;
        std::string id, text;
    };
    Routed route(std::string_view text);
    // Notes the forms on screen before a line runs: only a form shown after it is one of these windows.
    void begin();
    // The forms of another start (another page's, shown while this line waited
    // on its message box) are never windows of this one.
    void exclude(const FormWindows& other);
    // What happened to the windows since begin(), the line having gone to `id`.
    std::vector<Json> follow(const std::string& id);

    FormSession& root() const { return *windows_.front().session; }
    // The open windows' ids, bottom to top.
    std::vector<std::string> ids() const;

private:
    struct Window {
        std::string id;
        Ref<Form> form;
        std::unique_ptr<FormSession> session;
        Json last;  // its description after the last line
    };
    std::string idFor(const std::string& name) const;
    std::vector<Window> windows_;
    std::vector<Form*> before_;
};

}  // namespace orv::forms
