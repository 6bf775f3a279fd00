// The toolbar: named bands of named tools (buttons and combos) with caption,
// tooltip, Enabled, Visible, Checked, a picture index, an identifier and a style. Names are compared
// exactly, case included; a tool missing from its band raises error 5 at the
// access. Events of the toolbar: ToolClick (9) and ComboChange (13) with the
// tool, Customize (29) without arguments.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace orv::forms {

namespace toolev {
inline constexpr DispId ToolClick = 9;
inline constexpr DispId ComboChange = 13;
inline constexpr DispId Customize = 29;
}  // namespace toolev

// The toolbar's member known to its callers by DISPID only: the customisation
// mode, set (1) before the customisation window opens.
inline constexpr DispId kDispIdCustomizeMode = 90;
// Two more known by DISPID only, set when a form loads: a switch (241, True)
// and the frame the toolbar is bound to (324). Their effect on a window has
// no headless counterpart: the toolbar keeps what it is given.
inline constexpr DispId kDispIdSwitch241 = 241;
inline constexpr DispId kDispIdFrame324 = 324;

enum class ToolKind { Button, Combo };

class Tool : public DispatchObject<Tool, IDispatch> {
public:
    static constexpr Guid kClsid = guid("{5B3C7D21-8E4F-4A6B-9C1D-2E3F4A5B6C71}");
    static constexpr Guid kIid = guid("{5B3C7D21-8E4F-4A6B-9C1D-2E3F4A5B6C72}");
    static const ClassInfo& classInfo();

    Tool(std::string name, ToolKind kind, std::string caption = {});

    std::string name, caption, toolTipText;
    ToolKind kind;
    bool enabled = true, visible = true, checked = false;
    int32_t pictureIndex = 0;
    // The identifier and the style its caller gave the tool (0 until given).
    int32_t id = 0, style = 0;
    // Combo tools only.
    std::vector<ComboBox::Item> list;
    int32_t listIndex = -1;

    void setListIndex(int32_t i);  // 380 out of range (-1 chooses nothing)
    Json describe() const;
};

class Toolbar : public Control {
public:
    struct Band {
        std::string name;
        std::string caption;  // a band with a caption is a menu of its tools
        std::vector<Ref<Tool>> tools;
    };
    explicit Toolbar(std::string name) : Control("ActiveBar", std::move(name)) {}

    Tool& addTool(const std::string& band, std::string name, ToolKind kind = ToolKind::Button, std::string caption = {});
    const std::vector<Band>& bands() const noexcept { return bands_; }
    // Error 5 when the band is missing.
    void setBandCaption(std::string_view band, std::string caption);
    // Error 5 when the band or the tool is missing.
    Tool& tool(std::string_view band, std::string_view name) const;
    Ref<Tool> toolRef(std::string_view band, std::string_view name) const;

    // What a front end does: each raises the toolbar's event with the tool.
    void click(std::string_view band, std::string_view name);
    void choose(std::string_view band, std::string_view name, int32_t index);
    void customize();
    // The value last given to the member of DISPID 90; 0 until then.
    int32_t customizeMode() const noexcept { return customizeMode_; }
    void setCustomizeMode(int32_t mode) { customizeMode_ = mode; }
    // AutoSize (0 until set) and the values of the members 241 and 324 (Empty until set).
    int32_t autoSize = 0;
    Variant switch241, frame324;

protected:
    void describeMore(Json& o) const override;

private:
    std::vector<Band> bands_;
    int32_t customizeMode_ = 0;
};

}  // namespace orv::forms
