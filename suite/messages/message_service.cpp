#include "suite/messages/message_service.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/form.h"
#include "suite/db/message_text.h"

namespace orv {
namespace {

std::mutex answerMutex;
AnswerSource answerSource;

// The title of a message shown by its number: the caption of the window on
// top, which the message is about; without a window (a job server) its
// number, "Messaggio 0x80041DCD".
std::string titleOf(int32_t numero) {
    const auto shown = forms::shownForms();
    for (auto f = shown.rbegin(); f != shown.rend(); ++f)
        if (!vb::Trim((*f)->caption()).empty()) return vb::Trim((*f)->caption());
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(numero));
    return std::string("Messaggio ") + hex;
}

// A message shown with OK alone and the critical or exclamation icon reports
// something refused or broken: the person reads it in a box.
bool isErrorBox(int32_t pulsanti) {
    const int32_t icon = pulsanti & 0x70;
    return (pulsanti & 7) == forms::mb::OKOnly && (icon == forms::mb::Critical || icon == forms::mb::Exclamation);
}

}  // namespace

template <int Kind>
void MessageService<Kind>::setAnswerSource(AnswerSource source) {
    std::lock_guard lock(answerMutex);
    answerSource = std::move(source);
}

template <int Kind>
Variant MessageService<Kind>::TestoMessaggio(int32_t& numero, const std::string& testo1, const std::string& testo2,
                                             const std::string& testo3, const std::string& testo4) {
    // A failed look-up must not hide the error whose text is asked for: the defaults stand in.
    if (auto text = db::catalogueText(numero)) return Variant(*text);
    for (const std::string* t : std::array{&testo1, &testo2, &testo3, &testo4})
        if (!t->empty()) return Variant(*t);
    return Variant(std::string());
}

template <int Kind>
int32_t MessageService<Kind>::VisualizzaMessaggio(int32_t numero, const std::string& testo, int32_t pulsanti) {
    std::string text = vb::CStr(TestoMessaggio(numero, testo, {}, {}, {}));
    {
        std::lock_guard lock(answerMutex);
        if (answerSource) return answerSource(text, pulsanti);
    }
    // Without an answer source of its own, an error goes to the forms' front end as
    // a box that waits for its OK; a message that only informs, as a notice; the
    // other buttons are taken as OK, unasked.
    if (isErrorBox(pulsanti)) return forms::MsgBox(text, pulsanti, titleOf(numero));
    if ((pulsanti & 7) == forms::mb::OKOnly) forms::Notice(text, titleOf(numero));
    return forms::mb::OK;
}

namespace {
struct Identity {
    const char* className;
    const char* progId;
    Guid clsid;
};
constexpr Identity kIdentities[] = {
    {"clsMsgAppMTS", "ORVMsgAppMTS.clsMsgAppMTS", guid("{2270DA14-078F-4E8C-AF7E-BCBEF8B2244D}")},
    {"clsMsgMTS", "ORVMsgMTS.clsMsgMTS", guid("{36784164-1C5E-4FAE-8488-B4DAC9C3064B}")},
};
}  // namespace

template <int Kind>
const ClassInfo& MessageService<Kind>::classInfo() {
    using T = MessageService<Kind>;
    const Identity& id = kIdentities[Kind];
    auto text = [](T& o, CallArgs& a) {
        Variant& n = a[0];
        int32_t numero = vb::CLng(n);
        std::array<std::string, 4> t;
        for (size_t i = 0; i < t.size(); ++i)
            if (a.given(i + 1) && !a[i + 1].isNull()) t[i] = vb::CStr(a[i + 1]);
        return o.TestoMessaggio(numero, t[0], t[1], t[2], t[3]);
    };
    static const ClassInfo info =
        Members<T>(id.className, id.progId, id.clsid, IclsMsgAppMTS::iid)
            .method("TestoMessaggio",
                    {byRefParam("a_lngNumero"), optParam("a_strTesto1", VarType::Variant, Variant("")),
                     optParam("a_strTesto2", VarType::Variant, Variant("")),
                     optParam("a_strTesto3", VarType::Variant, Variant("")),
                     optParam("a_strTesto4", VarType::Variant, Variant(""))},
                    VarType::Variant, text)
            .method("VisualizzaMessaggio",
                    {byRefParam("a_lngNumero"), optByRefParam("a_strTesto", VarType::Variant, Variant("")),
                     optParam("a_intPulsanti", VarType::Long, Variant(int32_t{0}))},
                    VarType::Long,
                    [](T& o, CallArgs& a) {
                        std::string testo = a.given(1) && !a[1].isNull() ? vb::CStr(a[1]) : std::string();
                        return Variant(o.VisualizzaMessaggio(vb::CLng(a[0]), testo, a[2].asLong()));
                    })
            // Shows the message of the number with up to three parameters ("%1".."%3" in its
            // text, else appended), through the forms' answer source; the button pressed.
            .method("MostraMessaggio",
                    {param("a_lngNumero", VarType::Long), optParam("a_strTesto1", VarType::Variant, Variant("")),
                     optParam("a_strTesto2", VarType::Variant, Variant("")), optParam("a_strTesto3", VarType::Variant, Variant(""))},
                    VarType::Long,
                    [](T& o, CallArgs& a) {
                        int32_t numero = vb::CLng(a[0]);
                        const std::string title = titleOf(numero);
                        std::array<std::string, 3> p;
                        for (size_t i = 0; i < p.size(); ++i) {
                            const Variant& t = a[i + 1].deref();
                            if (!t.isBlank()) p[i] = vb::CStr(t);
                        }
                        const std::string text = forms::withTexts(vb::CStr(o.TestoMessaggio(numero, title, {}, {}, {})), {p[0], p[1], p[2]});
                        return Variant(forms::MsgBox(text, forms::mb::OKOnly | forms::mb::Exclamation, title));
                    })
            .build();
    return info;
}

template class MessageService<0>;
template class MessageService<1>;

}  // namespace orv
