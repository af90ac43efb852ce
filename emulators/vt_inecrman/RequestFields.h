#pragma once

#include "emulators/vt_inecrman/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orkal::driversim {

// Typed access to the keys of one request object. Every getter throws DriverError(kBadRequest)
// with a description naming the key when it is missing or of the wrong form; a key holding null
// counts as absent.
class RequestFields {
public:
    explicit RequestFields(const Json& object, std::string prefix = {});

    bool Has(const char* key) const;

    std::string String(const char* key) const;
    std::optional<std::string> OptionalString(const char* key) const;

    // Whole numbers only: 1.5, "10" or 1e3 are refused.
    std::int64_t Integer(const char* key, std::int64_t min, std::int64_t max) const;
    std::optional<std::int64_t> OptionalInteger(const char* key, std::int64_t min, std::int64_t max) const;

    std::optional<bool> OptionalBool(const char* key) const;

    RequestFields Object(const char* key) const;
    std::optional<RequestFields> OptionalObject(const char* key) const;
    const Json& Array(const char* key) const;

    const Json& Raw() const { return m_object; }

private:
    const Json* Find(const char* key) const;
    std::string Name(const char* key) const { return m_prefix + key; }

    const Json& m_object;
    std::string m_prefix;
};

} // namespace orkal::driversim
