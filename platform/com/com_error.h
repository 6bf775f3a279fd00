// ComError: the one error type that crosses every component boundary.
// It carries a signed 32-bit number (VB run-time numbers or HRESULT-style
// 0x8xxxxxxx numbers), a description and a source, and is thrown as a C++
// exception. vbError() builds a VB run-time error with its usual text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace orv {

class ComError : public std::runtime_error {
public:
    ComError(int32_t number, std::string description, std::string source = {});

    int32_t number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }
    const std::string& source() const noexcept { return source_; }

    void setDescription(std::string d);
    void setSource(std::string s) { source_ = std::move(s); }

private:
    int32_t number_;
    std::string description_;
    std::string source_;
};

// VB run-time error numbers used by the components.
namespace vberr {
inline constexpr int32_t InvalidCall = 5;          // Invalid procedure call or argument
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t DivisionByZero = 11;
inline constexpr int32_t TypeMismatch = 13;
inline constexpr int32_t ObjectVariableNotSet = 91;
inline constexpr int32_t InvalidPropertyValue = 380;
inline constexpr int32_t ObjectRequired = 424;
inline constexpr int32_t CannotCreateObject = 429;
inline constexpr int32_t MemberNotSupported = 438;
inline constexpr int32_t ArgumentNotOptional = 449;
inline constexpr int32_t WrongArgumentCount = 450;
inline constexpr int32_t KeyAlreadyAssociated = 457;
}  // namespace vberr

// The text of a VB run-time error number as the Italian run time words it ("" when unknown).
std::string vbErrorText(int32_t number);

// A ComError with the usual text; `extra` is appended after ": " when given.
ComError vbError(int32_t number, const std::string& extra = {}, std::string source = {});

// Inside a catch block: a ComError of whatever is being handled (a C++
// failure becomes error 5 with its text, anything else 0x80004005).
ComError currentError();

// "0x80041391" style rendering of a number, as hosts print it.
std::string hexNumber(int32_t number);

}  // namespace orv
