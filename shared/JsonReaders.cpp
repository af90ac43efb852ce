#include "shared/JsonReaders.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace orkal::shared {

namespace {

using Json = nlohmann::json;

enum class Found { Nothing, Scalar, Object, Array };

// Follows the parser's events in document order. The value of the first key with the wanted
// name is kept: a scalar as its text, an object or array written out again as compact JSON with
// its numbers as they stood in the answer (a price "1.50" stays "1.50").
class FirstKeyValue final : public nlohmann::json_sax<Json> {
public:
    explicit FirstKeyValue(std::string key) : m_key(std::move(key)) {}

    Found What() const { return m_found; }
    const std::string& Text() const { return m_text; }

    bool null() override { return Scalar("null"); }
    bool boolean(bool value) override { return Scalar(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return Scalar(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Scalar(std::to_string(value)); }
    bool number_float(number_float_t, const string_t& written) override { return Scalar(written); }
    bool string(string_t& value) override {
        if (m_depth > 0) {
            BeforeValue();
            m_text += Quoted(value);
        } else if (Take(Found::Scalar)) {
            m_text = value;
        }
        return true;
    }
    bool binary(binary_t&) override { return false; } // never produced by the JSON reader

    bool start_object(std::size_t) override { return Open(Found::Object, '{'); }
    bool end_object() override { return Close('}'); }
    bool start_array(std::size_t) override { return Open(Found::Array, '['); }
    bool end_array() override { return Close(']'); }

    bool key(string_t& name) override {
        if (m_depth > 0) {
            Level& level = m_levels.back();
            if (!level.first) {
                m_text += ',';
            }
            level.first = false;
            m_text += Quoted(name);
            m_text += ':';
            level.afterKey = true;
        } else if (m_found == Found::Nothing && name == m_key) {
            m_armed = true;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    struct Level {
        bool isArray = false;
        bool first = true;
        bool afterKey = false;
    };

    static std::string Quoted(const std::string& text) {
        return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
    }

    // True when this value is the one that was looked for.
    bool Take(Found what) {
        if (!m_armed) {
            return false;
        }
        m_armed = false;
        m_found = what;
        return true;
    }

    void BeforeValue() {
        Level& level = m_levels.back();
        if (level.isArray) {
            if (!level.first) {
                m_text += ',';
            }
            level.first = false;
        }
        level.afterKey = false;
    }

    bool Scalar(const std::string& text) {
        if (m_depth > 0) {
            BeforeValue();
            m_text += text;
        } else if (Take(Found::Scalar)) {
            m_text = text;
        }
        return true;
    }

    bool Open(Found what, char bracket) {
        if (m_depth > 0) {
            BeforeValue();
        } else if (!Take(what)) {
            return true;
        }
        m_text += bracket;
        m_levels.push_back({what == Found::Array, true, false});
        ++m_depth;
        return true;
    }

    bool Close(char bracket) {
        if (m_depth > 0) {
            m_text += bracket;
            m_levels.pop_back();
            --m_depth;
        }
        return true;
    }

    std::string m_key;
    bool m_armed = false; // the next value belongs to the key looked for
    Found m_found = Found::Nothing;
    int m_depth = 0; // open containers of the value being written out
    std::vector<Level> m_levels;
    std::string m_text;
};

// The whole text must be JSON: a value found before a syntax error is not trusted.
FirstKeyValue Find(const QString& key, const QString& text) {
    FirstKeyValue finder(key.toStdString());
    const std::string bytes = text.toStdString();
    if (!Json::sax_parse(bytes.begin(), bytes.end(), &finder)) {
        return FirstKeyValue(std::string());
    }
    return finder;
}

} // namespace

QString GetJsonValue(const QString& key, const QString& text) {
    const FirstKeyValue found = Find(key, text);
    return found.What() == Found::Nothing ? QString() : QString::fromStdString(found.Text());
}

QString GetJsonObject(const QString& key, const QString& text) {
    const FirstKeyValue found = Find(key, text);
    return found.What() == Found::Object ? QString::fromStdString(found.Text()) : QString();
}

QString GetJsonArray(const QString& key, const QString& text) {
    const FirstKeyValue found = Find(key, text);
    if (found.What() != Found::Array) {
        return {};
    }
    const std::string& whole = found.Text();
    return QString::fromStdString(whole.substr(1, whole.size() - 2));
}

bool IsTrueText(const QString& value) {
    return value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace orkal::shared
