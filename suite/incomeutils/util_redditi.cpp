/*
 * Builds a key from a caller's name by a fixed character mapping and offers it to late-bound
 * callers through one COM class that keeps no state.
 */
#include "suite/incomeutils/util_redditi.h"

#include <cctype>

#include "platform/com/vb.h"

namespace orv::incomeutils {

std::string flagChiamante(const std::string& chiamante) {
    const std::string nome = vb::Trim(chiamante);
    if (nome.empty()) return "flg_chiamante";
    std::string out = "flg_chiamante_";
    // The unsigned char loop variable keeps isalnum and tolower defined for bytes from 0x80 up,
    // and the ch < 0x80 test turns those into "_" in every locale. " Orv.Web 2 " gives
    // "flg_chiamante_orv_web_2".
    for (unsigned char ch : nome) out += std::isalnum(ch) && ch < 0x80 ? static_cast<char>(std::tolower(ch)) : '_';
    return out;
}

namespace {

class clsUtilRedditi final : public DispatchObject<clsUtilRedditi, IDispatch> {
public:
    static const ClassInfo& classInfo() {
        using T = clsUtilRedditi;
        static const ClassInfo info =
            Members<T>("clsUtilRedditi", "ORVUtilRedditi.clsUtilRedditi", guid("{3E8B5C71-9A2D-4F60-B1C4-7D2E9F0A5B63}"),
                       Guid{})
                .method("TornaFlagChiamante",
                        {param("a_strChiamante", VarType::String), optParam("a_blnFlag", VarType::Boolean, Variant(true))},
                        VarType::String, [](T&, CallArgs& a) { return Variant(flagChiamante(vb::CStr(a[0]))); })
                .build();
        return info;
    }
};

}  // namespace

std::vector<ClassEntry> classEntries() { return {classEntry<clsUtilRedditi>()}; }

}  // namespace orv::incomeutils
