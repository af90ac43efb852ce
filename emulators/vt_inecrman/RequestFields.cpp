/*
 * Reads typed values out of one JSON request object and turns every missing or ill-formed key into
 * a DriverError with kBadRequest. Each getter goes through Find, so a null key behaves exactly
 * like an absent one. The required getters call their Optional counterpart and throw only when it
 * returns nothing. Nested objects get a new RequestFields whose prefix carries the path, so errors
 * name keys such as cashierInfo.cashierName. The object is held by reference and must outlive
 * every RequestFields built on it.
 */
#include "emulators/vt_inecrman/RequestFields.h"

#include "emulators/vt_inecrman/DriverError.h"

namespace orkal::driversim {

namespace {

// Both helpers only throw, so callers can use them where a value would otherwise have to be
// returned.
[[noreturn]] void Missing(const std::string& name) {
    throw DriverError(kBadRequest, "Некорректный запрос: нет параметра " + name);
}

[[noreturn]] void WrongForm(const std::string& name, const char* form) {
    throw DriverError(kBadRequest, "Некорректный запрос: параметр " + name + " должен быть " + form);
}

} // namespace

RequestFields::RequestFields(const Json& object, std::string prefix)
    : m_object(object), m_prefix(std::move(prefix)) {}

const Json* RequestFields::Find(const char* key) const {
    const auto it = m_object.find(key);
    // Null counts as absence, so a client sending "sessionKey": null passes a Has check as if the
    // key were left out.
    if (it == m_object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

bool RequestFields::Has(const char* key) const {
    return Find(key) != nullptr;
}

std::string RequestFields::String(const char* key) const {
    auto v = OptionalString(key);
    if (!v) {
        Missing(Name(key));
    }
    return *v;
}

std::optional<std::string> RequestFields::OptionalString(const char* key) const {
    const Json* v = Find(key);
    if (v == nullptr) {
        return std::nullopt;
    }
    if (!v->is_string()) {
        WrongForm(Name(key), "строкой");
    }
    return v->get<std::string>();
}

std::int64_t RequestFields::Integer(const char* key, std::int64_t min, std::int64_t max) const {
    auto v = OptionalInteger(key, min, max);
    if (!v) {
        Missing(Name(key));
    }
    return *v;
}

std::optional<std::int64_t> RequestFields::OptionalInteger(const char* key, std::int64_t min,
                                                           std::int64_t max) const {
    const Json* v = Find(key);
    if (v == nullptr) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    if (v->is_number_integer()) {
        value = v->get<std::int64_t>();
    } else if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(max)) {
            throw DriverError(kBadRequest, "Недопустимое значение параметра " + Name(key));
        }
        value = static_cast<std::int64_t>(u);
    } else {
        WrongForm(Name(key), "целым числом");
    }
    // Bounds are inclusive: with min 0 and max 1000, 1000 passes and 1001 is refused with the
    // value quoted in the description.
    if (value < min || value > max) {
        throw DriverError(kBadRequest,
                          "Недопустимое значение параметра " + Name(key) + ": " + std::to_string(value));
    }
    return value;
}

std::optional<bool> RequestFields::OptionalBool(const char* key) const {
    const Json* v = Find(key);
    if (v == nullptr) {
        return std::nullopt;
    }
    if (!v->is_boolean()) {
        WrongForm(Name(key), "true или false");
    }
    return v->get<bool>();
}

RequestFields RequestFields::Object(const char* key) const {
    auto v = OptionalObject(key);
    if (!v) {
        Missing(Name(key));
    }
    return *v;
}

std::optional<RequestFields> RequestFields::OptionalObject(const char* key) const {
    const Json* v = Find(key);
    if (v == nullptr) {
        return std::nullopt;
    }
    if (!v->is_object()) {
        WrongForm(Name(key), "объектом");
    }
    // The child's prefix is this one's name plus a dot, so paths accumulate: a key c inside b
    // inside a is reported as a.b.c.
    return RequestFields(*v, Name(key) + ".");
}

// There is no optional form, and the types of the elements are left to the caller.
const Json& RequestFields::Array(const char* key) const {
    const Json* v = Find(key);
    if (v == nullptr) {
        Missing(Name(key));
    }
    if (!v->is_array()) {
        WrongForm(Name(key), "массивом");
    }
    return *v;
}

} // namespace orkal::driversim
