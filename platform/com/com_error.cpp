#include "com_error.h"

#include <cstdio>
#include <exception>

namespace orv {

ComError::ComError(int32_t number, std::string description, std::string source)
    : std::runtime_error(description), number_(number),
      description_(std::move(description)), source_(std::move(source)) {}

void ComError::setDescription(std::string d) {
    description_ = std::move(d);
    static_cast<std::runtime_error&>(*this) = std::runtime_error(description_);
}

std::string vbErrorText(int32_t number) {
    switch (number) {
    case 3: return "Return without GoSub";
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 10: return "This array is fixed or temporarily locked";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 70: return "Permission denied";
    case 75: return "Path/File access error";
    case 91: return "Object variable or With block variable not set";
    case 94: return "Invalid use of Null";
    case 380: return "Invalid property value";
    case 424: return "Object required";
    case 429: return "ActiveX component can't create object";
    case 438: return "Object doesn't support this property or method";
    case 440: return "Automation error";
    case 449: return "Argument not optional";
    case 450: return "Wrong number of arguments or invalid property assignment";
    case 457: return "This key is already associated with an element of this collection";
    default: return {};
    }
}

ComError vbError(int32_t number, const std::string& extra, std::string source) {
    std::string text = vbErrorText(number);
    if (text.empty()) text = "Application-defined or object-defined error";
    if (!extra.empty()) text += ": " + extra;
    return ComError(number, std::move(text), std::move(source));
}

std::string hexNumber(int32_t number) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<uint32_t>(number));
    return buf;
}

ComError currentError() {
    try {
        throw;
    } catch (const ComError& e) {
        return e;
    } catch (const std::exception& e) {
        return ComError(vberr::InvalidCall, e.what());
    } catch (...) {
        return ComError(static_cast<int32_t>(0x80004005), "unknown failure");
    }
}

}  // namespace orv
