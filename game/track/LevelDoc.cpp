#include "game/track/LevelDoc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace game {

LevelDoc LevelDoc::List(std::initializer_list<LevelDoc> items) {
  LevelDoc d;
  d.type_ = Type::List;
  d.items_.assign(items.begin(), items.end());
  return d;
}

LevelDoc LevelDoc::Object(std::initializer_list<Member> members) {
  LevelDoc d;
  for (const Member& m : members) d.Set(m.first, m.second);
  return d;
}

LevelDoc& LevelDoc::Set(const std::string& key, LevelDoc v) {
  if (LevelDoc* have = Find(key)) return *have = std::move(v);
  members_.emplace_back(key, std::move(v));
  return members_.back().second;
}

LevelDoc* LevelDoc::Find(const std::string& key) {
  for (Member& m : members_)
    if (m.first == key) return &m.second;
  return nullptr;
}

const LevelDoc* LevelDoc::Find(const std::string& key) const {
  return const_cast<LevelDoc*>(this)->Find(key);
}

bool LevelDoc::Erase(const std::string& key) {
  for (auto it = members_.begin(); it != members_.end(); ++it)
    if (it->first == key) {
      members_.erase(it);
      return true;
    }
  return false;
}

namespace {

void AppendHex4(std::string& out, unsigned v) {
  static const char* kHex = "0123456789abcdef";
  out += "\\u";
  for (int s = 12; s >= 0; s -= 4) out += kHex[(v >> s) & 0xf];
}

// ASCII only: control characters and everything past ASCII as \u escapes (UTF-16 pairs).
void AppendQuoted(std::string& out, const std::string& s) {
  out += '"';
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      default:
        break;
    }
    if (c < 0x20) {
      AppendHex4(out, c);
      continue;
    }
    if (c < 0x80) {
      out += char(c);
      continue;
    }
    // A UTF-8 sequence; a broken one is written as U+FFFD rather than passed through.
    int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : -1;
    unsigned cp = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0fu : c & 0x1fu;
    bool ok = extra > 0 && i + std::size_t(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char n = static_cast<unsigned char>(s[i + std::size_t(k)]);
      if ((n & 0xc0) != 0x80) ok = false;
      cp = (cp << 6) | (n & 0x3fu);
    }
    if (!ok || cp > 0x10ffff) {
      AppendHex4(out, 0xfffd);
      continue;
    }
    i += std::size_t(extra);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      AppendHex4(out, 0xd800 + (cp >> 10));
      AppendHex4(out, 0xdc00 + (cp & 0x3ff));
    } else {
      AppendHex4(out, cp);
    }
  }
  out += '"';
}

// The fewest significant digits (and the decimal exponent) that read back as `v`: the
// correctly rounded p-digit form for the smallest p that round-trips. printf's %e and strtod
// are exact in every C library we build with (and read each other's decimal point), unlike
// the floating-point to_chars, which some standard libraries lack.
std::string ShortestScientific(double v) {
  char buf[48];
  for (int p = 1; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

}  // namespace

std::string FormatReal(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  // The digits come in scientific form; the layout is ours.
  const std::string sci = ShortestScientific(v);
  std::string out;
  std::size_t at = 0;
  if (sci[0] == '-') {
    out += '-';
    at = 1;
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (std::size_t i = at; i < e; ++i)
    if (sci[i] >= '0' && sci[i] <= '9') digits += sci[i];
  const int exp10 = std::atoi(sci.c_str() + e + 1);
  if (exp10 < -4 || exp10 >= 16) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    char ex[16];
    std::snprintf(ex, sizeof ex, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
    return out + ex;
  }
  if (exp10 < 0) return out + "0." + std::string(std::size_t(-exp10 - 1), '0') + digits;
  const std::size_t whole = std::size_t(exp10) + 1;
  if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0') + ".0";
  return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

bool ParseDecimal(const std::string& text, double& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long mantissa = 0;
  int significant = 0, fraction = 0, digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    ++digits;
    if (mantissa || c != '0') ++significant;
    if (significant > 15) return false;
    mantissa = mantissa * 10 + (c - '0');
    if (point) ++fraction;
  }
  if (!digits) return false;
  // Both numbers are exact doubles (under 2^53 and 10^22), so one division rounds correctly.
  double scale = 1;
  for (int k = 0; k < fraction; ++k) scale *= 10;
  out = double(mantissa) / scale;
  if (negative) out = -out;
  return true;
}

void LevelDoc::AppendCompact(std::string& out) const {
  switch (type_) {
    case Type::Whole:
      out += std::to_string(whole_);
      return;
    case Type::Real:
      out += FormatReal(real_);
      return;
    case Type::Bool:
      out += whole_ ? "true" : "false";
      return;
    case Type::Text:
      AppendQuoted(out, text_);
      return;
    case Type::List:
      out += '[';
      for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i) out += ", ";
        items_[i].AppendCompact(out);
      }
      out += ']';
      return;
    case Type::Object:
      out += '{';
      for (std::size_t i = 0; i < members_.size(); ++i) {
        if (i) out += ", ";
        AppendQuoted(out, members_[i].first);
        out += ": ";
        members_[i].second.AppendCompact(out);
      }
      out += '}';
      return;
  }
}

std::string LevelDoc::Compact() const {
  std::string out;
  AppendCompact(out);
  return out;
}

std::string WriteLevelFile(const LevelDoc& doc) {
  std::string out = "{\n";
  const auto& members = doc.Members();
  for (std::size_t i = 0; i < members.size(); ++i) {
    const char* comma = i + 1 < members.size() ? "," : "";
    std::string key;
    AppendQuoted(key, members[i].first);
    const LevelDoc& v = members[i].second;
    if (v.type() == LevelDoc::Type::List) {
      out += "  " + key + ": [\n";
      const auto& items = v.Items();
      for (std::size_t j = 0; j < items.size(); ++j) {
        out += "    ";
        items[j].AppendCompact(out);
        out += j + 1 < items.size() ? ",\n" : "\n";
      }
      out += std::string("  ]") + comma + "\n";
    } else {
      out += "  " + key + ": ";
      v.AppendCompact(out);
      out += std::string(comma) + "\n";
    }
  }
  return out + "}\n";
}

}  // namespace game
