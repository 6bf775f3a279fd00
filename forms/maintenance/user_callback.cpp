/*
 * Puts an automation object between a form and the program it starts. A table of member names and
 * argument counts is turned once into class information, and each method made from it leads to the
 * same forwarding routine, which repacks the arguments and calls the form by the prefixed name.
 * Changing what the callback offers therefore means editing the table, not writing a method.
 */
#include "forms/maintenance/user_callback.h"

#include <string>
#include <vector>

namespace orv::maintenance {
namespace {

struct Member {
    const char* name;
    size_t args;
};
constexpr Member kMembers[] = {
    {"Inizializza", 1},          {"Successivo", 5},         {"Precedente", 5},
    {"Salva", 6},                {"PosizionaSu", 5},        {"Cancella", 5},
    {"Ultimo", 5},               {"Primo", 5},              {"SuccessivoSuZoom", 2},
    {"PrecedenteSuZoom", 2},     {"NuovoSuZoom", 2},        {"CancellaSuZoom", 2},
    {"AbilChiamanteZoom", 2},    {"StatoChiamanteZoom", 2}, {"RitornaCampoChiamante", 4},
    {"RitornaAGrigliaChiamante", 4}, {"RitornaAToolbarChiamante", 3}, {"ChiusuraUser", 3},
    {"SetUserAttivo", 2},        {"AssegnaBookmark", 1},    {"PrelevaBookmark", 0},
};

class UserCallback final : public DispatchObject<UserCallback, IDispatch> {
public:
    explicit UserCallback(IDispatch& form) : form_(&form) {}
    static const ClassInfo& classInfo();

private:
    // The arguments go on as the caller gave them: by-reference slots stay the
    // caller's variables, an omitted optional one stays omitted.
    Variant forward(const char* name, CallArgs& a) {
        // Omitted arguments are dropped only at the end: with the first and third of five given,
        // the list becomes reference, missing, reference, so the third keeps its position.
        std::vector<Variant> args;
        for (size_t i = 0; i < a.size(); ++i) args.push_back(a.given(i) ? Variant::byRef(a[i]) : Variant::missing());
        while (!args.empty() && args.back().isMissing()) args.pop_back();
        return callByName(form_.get(), std::string(kUserCallbackPrefix) + name, InvokeKind::Method, args);
    }
    Ref<IDispatch> form_;
};

const ClassInfo& UserCallback::classInfo() {
    static const ClassInfo info = [] {
        Members<UserCallback> m("IUserCallback", "", Guid{}, Guid{});
        for (const Member& member : kMembers) {
            std::vector<ParamInfo> p;
            for (size_t i = 0; i < member.args; ++i) p.push_back(optByRefParam("a" + std::to_string(i + 1)));
            const char* name = member.name;
            // The lambda captures the pointer to the name, a string literal that lasts as long as
            // the program, so it stays valid after the loop.
            m.method(name, std::move(p), VarType::Variant, [name](UserCallback& o, CallArgs& a) { return o.forward(name, a); });
        }
        return m.build();
    }();
    return info;
}

}  // namespace

Variant userCallback(IDispatch& form) {
    auto port = make<UserCallback>(form);
    return Variant(Ref<IUnknown>(query<IUnknown>(port.get())));
}

}  // namespace orv::maintenance
