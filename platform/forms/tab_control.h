// The tab control: pages with a caption, Enabled and Visible, and the current
// page. Controls placed on a page show only while it is current. A change of
// the current page, from code or from input, raises Click with the previous
// page, as the tab control does.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace orv::forms {

class TabControl : public Control {
public:
    struct Page {
        std::string caption;
        bool enabled = true;
        bool visible = true;
    };
    TabControl(std::string name, std::vector<std::string> captions);

    int16_t tabs() const noexcept { return static_cast<int16_t>(pages_.size()); }
    const Page& page(int index) const;  // 380 out of range
    Page& page(int index);
    int16_t tab() const noexcept { return tab_; }
    // Raises Click(PreviousTab) when the page changes; 380 out of range.
    void setTab(int16_t index);
    bool focusable() const override { return true; }

protected:
    void describeMore(Json& o) const override;

private:
    std::vector<Page> pages_;
    int16_t tab_ = 0;
};

// The status bar: numbered panels (1-based, as the control counts them),
// each with its text and its AutoSize (0 none, 1 spring, 2 fit to contents).
class StatusBar : public Control {
public:
    StatusBar(std::string name, int panels);
    int32_t panels() const noexcept { return static_cast<int32_t>(texts_.size()); }
    const std::string& panelText(int32_t index) const;  // 380 out of range
    void setPanelText(int32_t index, std::string text);
    int16_t panelAutoSize(int32_t index) const;  // 380 out of range
    void setPanelAutoSize(int32_t index, int16_t value);  // 380 out of range or not 0 to 2

protected:
    void describeMore(Json& o) const override;

private:
    size_t slot(int32_t index) const;
    std::vector<std::string> texts_;
    std::vector<int16_t> autoSizes_;
};

}  // namespace orv::forms
