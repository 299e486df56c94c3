#include "engine/data/internal/FieldLoader.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"

namespace eng::data::internal {

// Index segments print as "[n]" and names are joined by dots, so {onClick}, {0}, {target} gives
// "onClick[0].target".
std::string PathText(const std::vector<Segment>& path) {
  std::string s;
  for (auto& seg : path) {
    if (seg.index >= 0) {
      s += "[" + std::to_string(seg.index) + "]";
    } else {
      if (!s.empty()) s += ".";
      s += seg.name;
    }
  }
  return s;
}

const char* JsonTypeName(const Json& j) {
  if (OverflowToken(j)) return "a number out of range";
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    default:
      return "an unexpected value";
  }
}

namespace {

std::string Quote(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// Starts with a control character to keep it apart from ordinary text. MarkOverflows writes it and
// OverflowToken recognises it; the two must agree.
constexpr std::string_view kOverflowMark = "\x01number out of range:";

// Replaces every number literal of `text` that no double holds with a marker string.
std::string MarkOverflows(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < text.size())
        out += text[++i];
      else if (c == '"')
        inString = false;
      ++i;
      continue;
    }
    if (c == '"') {
      inString = true;
      out += c;
      ++i;
      continue;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t end = i + 1;
      while (end < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
              text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-'))
        ++end;
      const std::string token = text.substr(i, end - i);
      if (std::isinf(std::strtod(token.c_str(), nullptr)))
        out += Json(std::string(kOverflowMark) + token).dump();
      else
        out += token;
      i = end;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// Compares whole segments, not text, so the field "item" is not taken as a prefix of "items".
bool StartsWith(const std::vector<Segment>& path, const std::vector<Segment>& prefix) {
  if (prefix.size() > path.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (path[i].name != prefix[i].name || path[i].index != prefix[i].index) return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// An overflow would otherwise fail the whole text with no field to name. With markers the parse
// succeeds and the loader reports the number where it is read. Syntax errors still leave as the
// parser's exceptions.
Json ParseContent(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const Json::out_of_range&) {
    // A number overflowed (the parser's only range fault): parse again with markers.
  }
  return Json::parse(MarkOverflows(text));
}

// Returns the number as it was written, or null for any other value. The result points at a
// per-thread buffer that the next marked value overwrites, so use or copy it at once.
const std::string* OverflowToken(const Json& j) {
  if (!j.is_string()) return nullptr;
  const std::string& s = j.get_ref<const std::string&>();
  if (s.size() <= kOverflowMark.size() || s.compare(0, kOverflowMark.size(), kOverflowMark) != 0)
    return nullptr;
  static thread_local std::string token;
  token = s.substr(kOverflowMark.size());
  return &token;
}

bool ParseRef(const Json& j, RefDef& out, const std::function<void(const std::string&)>& fail) {
  if (j.is_null()) return false;
  if (!j.is_object())
    fail(std::string("expected a reference ({\"ref\": \"id\"} or {\"path\": \"A/B\"}), got ") +
         JsonTypeName(j));
  out = RefDef{};
  for (auto& [key, value] : j.items()) {
    if (key != "ref" && key != "path" && key != "component")
      fail("unknown key " + Quote(key) + " in a reference");
    if (!value.is_string() || OverflowToken(value))
      fail("reference key " + Quote(key) + " must be a string");
    if (key == "ref") {
      out.id = value.get<std::string>();
      out.hasId = true;
    } else if (key == "path") {
      out.path = value.get<std::string>();
      out.hasPath = true;
    } else {
      out.component = value.get<std::string>();
    }
  }
  if (!out.hasId && !out.hasPath) fail("a reference needs \"ref\" or \"path\"");
  return true;
}

bool ParseArgument(const Json& j, BindingArgument& out) {
  if (OverflowToken(j)) return false;
  if (j.is_boolean()) {
    out = j.get<bool>();
  } else if (j.is_number_integer()) {
    if (j.is_number_unsigned()
            ? j.get<std::uint64_t>() > std::uint64_t(INT_MAX)
            : (j.get<std::int64_t>() > INT_MAX || j.get<std::int64_t>() < INT_MIN))
      return false;
    out = int(j.get<std::int64_t>());
  } else if (j.is_number_float()) {
    double d = j.get<double>();
    if (!std::isfinite(float(d))) return false;
    out = float(d);
  } else if (j.is_string()) {
    out = j.get<std::string>();
  } else {
    return false;
  }
  return true;
}

FieldLoader::FieldLoader(LoadContext& ctx, const Json& patch,
                         std::vector<std::string_view> reserved)
    : ctx_(ctx) {
  Frame root{&patch, false, 0, {}};
  for (auto name : reserved)
    if (auto it = patch.find(name); it != patch.end()) root.used.push_back(&*it);
  frames_.push_back(std::move(root));
}

std::string FieldLoader::Message(const std::string& message) const {
  std::string where = ctx_.where ? ctx_.where() : std::string();
  if (!path_.empty()) where += ": field " + Quote(PathText(path_));
  return where + ": " + message;
}

// Always throws, and the hooks depend on it: they use the value right after a check without a
// return in between.
void FieldLoader::Fail(const std::string& message) const {
  throw LoadError(Message(message));
}

// Call once after the walk. Unknown keys show up only now, when each field has had its chance to
// claim its key; nested records do the same in EndRecord.
void FieldLoader::Finish() {
  CheckUnused(frames_.front());
}

void FieldLoader::CheckUnused(const Frame& f) {
  // List elements have no keys to check, and a record with as many entered fields as keys needs no
  // search.
  if (f.list || f.used.size() == f.node->size()) return;
  for (auto it = f.node->begin(); it != f.node->end(); ++it) {
    bool seen = false;
    // Compares addresses, not values: `used` points at the very nodes inside the record, and two
    // keys may hold equal values.
    for (const Json* u : f.used) seen = seen || u == &*it;
    if (!seen) {
      path_.push_back({it.key(), -1});
      // Fail throws with the key still on path_. When collecting, the fault is noted and the key
      // removed, so the loop can report the next one.
      if (!collecting()) Fail("unknown field");
      Note(Message("unknown field"));
      path_.pop_back();
    }
  }
}

// Finds the value for a hook and extends path_, which the hook must undo with Leave. Null means
// the JSON doesn't mention the field; the hook then returns without touching it, so defaults and
// values from an earlier patch survive.
const Json* FieldLoader::Enter(std::string_view name) {
  Frame& f = frames_.back();
  // In a list the name is ignored and each call takes the next element, so elements must be
  // visited in order.
  if (f.list) {
    if (f.next >= f.node->size()) return nullptr;
    path_.push_back({std::string(), int(f.next)});
    const Json* e = &(*f.node)[f.next++];
    CheckOverflow(*e);
    return e;
  }
  auto it = f.node->find(name);
  if (it == f.node->end()) return nullptr;
  f.used.push_back(&*it);
  path_.push_back({std::string(name), -1});
  // Checked here for every field, so a hook never mistakes a marker for a string the user wrote.
  // Values inside a list or object that a hook reads by itself need their own check.
  CheckOverflow(*it);
  return &*it;
}

void FieldLoader::CheckOverflow(const Json& j) const {
  if (const std::string* token = OverflowToken(j)) Fail("number " + *token + " is out of range");
}

double FieldLoader::Number(const Json& j) {
  // Needed again because Floats, Rotation and ColorValue pass elements that did not go through
  // Enter.
  CheckOverflow(j);
  if (!j.is_number()) Fail(std::string("expected a number, got ") + JsonTypeName(j));
  double d = j.get<double>();
  // The limit lies just below the largest float, about 3.4028e38, so the cast to float that
  // follows in the callers cannot give infinity.
  if (!std::isfinite(d) || std::fabs(d) > 3.4e38) Fail("number out of range");
  return d;
}

void FieldLoader::Bool(std::string_view name, bool& v) {
  const Json* j = Enter(name);
  if (!j) return;
  if (!j->is_boolean()) Fail(std::string("expected true or false, got ") + JsonTypeName(*j));
  v = j->get<bool>();
  Leave();
}

void FieldLoader::Int(std::string_view name, int& v) {
  ReadInt(name, v, nullptr);
}
void FieldLoader::Float(std::string_view name, float& v) {
  ReadFloat(name, v, nullptr);
}
void FieldLoader::RangedInt(std::string_view name, int& v, Range range) {
  ReadInt(name, v, &range);
}
void FieldLoader::RangedFloat(std::string_view name, float& v, Range range) {
  ReadFloat(name, v, &range);
}

// Both bounds are allowed values, and a null range means no limit. It runs before the field is
// written, so a refused value leaves the old one in place.
void FieldLoader::CheckRange(const Json& j, double value, const Range* range) const {
  if (!range || (value >= range->min && value <= range->max)) return;
  std::ostringstream bounds;
  bounds << range->min << " to " << range->max;
  Fail(j.dump() + " is out of range: expected " + bounds.str());
}

void FieldLoader::ReadInt(std::string_view name, int& v, const Range* range) {
  const Json* j = Enter(name);
  if (!j) return;
  if (!j->is_number_integer()) Fail(std::string("expected an integer, got ") + JsonTypeName(*j));
  bool over = j->is_number_unsigned()
                  ? j->get<std::uint64_t>() > std::uint64_t(INT_MAX)
                  : (j->get<std::int64_t>() > INT_MAX || j->get<std::int64_t>() < INT_MIN);
  if (over) Fail("integer " + j->dump() + " out of range");
  CheckRange(*j, double(j->get<std::int64_t>()), range);
  v = int(j->get<std::int64_t>());
  Leave();
}

void FieldLoader::ReadFloat(std::string_view name, float& v, const Range* range) {
  const Json* j = Enter(name);
  if (!j) return;
  const double d = Number(*j);
  CheckRange(*j, d, range);
  v = float(d);
  Leave();
}

void FieldLoader::Double(std::string_view name, double& v) {
  const Json* j = Enter(name);
  if (!j) return;
  // Does not use Number, whose limit is made for floats: 1e100 is valid here.
  if (!j->is_number()) Fail(std::string("expected a number, got ") + JsonTypeName(*j));
  v = j->get<double>();
  Leave();
}

void FieldLoader::String(std::string_view name, std::string& v) {
  const Json* j = Enter(name);
  if (!j) return;
  if (!j->is_string()) Fail(std::string("expected a string, got ") + JsonTypeName(*j));
  v = j->get<std::string>();
  Leave();
}

void FieldLoader::Name(std::string_view name, std::string& v, std::string_view kind) {
  const Json* j = Enter(name);
  if (!j) return;
  if (!j->is_string()) Fail("expected a " + std::string(kind) + " name, got " + JsonTypeName(*j));
  const std::string& s = j->get_ref<const std::string&>();
  if (const NameList* known = FindNameList(kind); known && !s.empty() && !(*known)(s))
    Fail("unknown " + std::string(kind) + " " + Quote(s));
  v = s;
  Leave();
}

void FieldLoader::Floats(std::string_view name, float* values, int count) {
  ReadFloats(name, values, count, nullptr);
}
void FieldLoader::RangedFloats(std::string_view name, float* values, int count, Range range) {
  ReadFloats(name, values, count, &range);
}

void FieldLoader::ReadFloats(std::string_view name, float* values, int count, const Range* range) {
  const Json* j = Enter(name);
  if (!j) return;
  if (!j->is_array() || j->size() != std::size_t(count))
    Fail("expected a list of " + std::to_string(count) + " numbers");
  for (int i = 0; i < count; ++i) {
    const Json& e = (*j)[std::size_t(i)];
    const double d = Number(e);
    CheckRange(e, d, range);
    values[i] = float(d);
  }
  Leave();
}

void FieldLoader::Rotation(std::string_view name, Quat& q) {
  const Json* j = Enter(name);
  if (!j) return;
  if (!j->is_array() || j->size() != 3)
    Fail("expected Euler angles in degrees, a list of 3 numbers");
  // The file holds degrees; the field receives the quaternion made from them.
  Vec3 e(float(Number((*j)[0])), float(Number((*j)[1])), float(Number((*j)[2])));
  q = EulerToQuat(e);
  Leave();
}

void FieldLoader::ColorValue(std::string_view name, Color& c) {
  const Json* j = Enter(name);
  if (!j) return;
  if (j->is_string()) {
    const std::string& s = j->get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
      Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + Quote(s));
    float ch[4] = {1, 1, 1, 1};
    // "#ff8000" has 7 characters, so i runs over 0 to 2 and alpha keeps its 1; 9 characters fill
    // all four. The pair "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
      if (hi < 0 || lo < 0) Fail("bad hex digit in colour " + Quote(s));
      ch[i] = float(hi * 16 + lo) / 255.0f;
    }
    c = Color{ch[0], ch[1], ch[2], ch[3]};
  } else if (j->is_array() && (j->size() == 3 || j->size() == 4)) {
    float ch[4] = {1, 1, 1, 1};
    // List channels are taken as written, without a limit to 0..1; a list of three leaves alpha at
    // 1.
    for (std::size_t i = 0; i < j->size(); ++i) ch[i] = float(Number((*j)[i]));
    c = Color{ch[0], ch[1], ch[2], ch[3]};
  } else {
    Fail("expected a colour \"#rrggbb[aa]\" or [r, g, b, a]");
  }
  Leave();
}

void FieldLoader::Enum(std::string_view name, std::int64_t& value, const EnumInfo* info) {
  const Json* j = Enter(name);
  if (!j) return;
  if (!info) Fail("the field's enum type has no registered names (eng::data::RegisterEnum)");
  if (!j->is_string()) Fail("expected a name of " + info->typeName + ", got " + JsonTypeName(*j));
  const std::string& s = j->get_ref<const std::string&>();
  auto v = info->ValueOf(s);
  if (!v) {
    std::string names;
    for (auto& [n, x] : info->values) names += (names.empty() ? "" : ", ") + n;
    Fail("unknown " + info->typeName + " " + Quote(s) + " (one of: " + names + ")");
  }
  value = *v;
  Leave();
}

void FieldLoader::LayerMask(std::string_view name, std::uint32_t& mask) {
  const Json* j = Enter(name);
  if (!j) return;
  if (!j->is_array()) Fail("expected a list of layer names");
  // Built apart from the field, so an unknown layer leaves the old mask. An empty list gives a
  // mask of 0.
  std::uint32_t m = 0;
  for (auto& e : *j) {
    CheckOverflow(e);
    if (!e.is_string()) Fail("expected a list of layer names");
    int layer = LayerMask::NameToLayer(e.get_ref<const std::string&>());
    if (layer < 0) Fail("unknown layer " + Quote(e.get_ref<const std::string&>()));
    m |= 1u << layer;
  }
  mask = m;
  Leave();
}

void FieldLoader::Layer(std::string_view name, int& layerOut) {
  const Json* j = Enter(name);
  if (!j) return;
  if (!j->is_string()) Fail(std::string("expected a layer name, got ") + JsonTypeName(*j));
  int layer = LayerMask::NameToLayer(j->get_ref<const std::string&>());
  if (layer < 0) Fail("unknown layer " + Quote(j->get_ref<const std::string&>()));
  layerOut = layer;
  Leave();
}

void FieldLoader::Flags(std::string_view name, std::uint32_t& bits, const EnumInfo& names) {
  const Json* j = Enter(name);
  if (!j) return;
  std::uint32_t known = 0;
  for (auto& [n, v] : names.values) known |= std::uint32_t(v);
  auto list = [&] {
    std::string all;
    for (auto& [n, v] : names.values) all += (all.empty() ? "" : ", ") + n;
    return all;
  };
  if (j->is_number_unsigned()) {
    if (j->get<std::uint64_t>() > 0xffffffffu) Fail("integer " + j->dump() + " out of range");
    bits = std::uint32_t(j->get<std::uint64_t>()) & known;
  } else if (j->is_array()) {
    std::uint32_t b = 0;
    for (auto& e : *j) {
      CheckOverflow(e);
      if (!e.is_string()) Fail("expected a list of " + names.typeName + " names (" + list() + ")");
      auto v = names.ValueOf(e.get_ref<const std::string&>());
      if (!v)
        Fail("unknown " + names.typeName + " " + Quote(e.get_ref<const std::string&>()) +
             " (one of: " + list() + ")");
      b |= std::uint32_t(*v);
    }
    bits = b;
  } else {
    Fail("expected a list of " + names.typeName + " names (" + list() + "), got " +
         JsonTypeName(*j));
  }
  Leave();
}

// Forgets what was recorded for the current field or anything below it, so that a replaced value
// leaves no stale reference behind. Only this component's fixups from `fixupsFrom` on are
// considered. Going backwards keeps the remaining indices right while erasing.
void FieldLoader::DropFixups() {
  auto& fx = *ctx_.fixups;
  for (std::size_t i = fx.size(); i-- > ctx_.fixupsFrom;) {
    const Fixup& f = fx[i];
    if (f.component != ctx_.component) continue;
    if (StartsWith(f.path, path_)) fx.erase(fx.begin() + std::ptrdiff_t(i));
  }
}

// Records the reference at path_ together with the context it was written in. Null records
// nothing, so the field stays as its hook cleared it. Call it while path_ still names the field,
// because SetReference finds the field again by that path.
void FieldLoader::AddFixup(const Json& j, RefKind kind, std::string requiredType) {
  Fixup f;
  if (!ParseRef(j, f.written, [this](const std::string& m) { Fail(m); })) return;
  f.component = ctx_.component;
  f.path = path_;
  f.kind = kind;
  f.requiredType = std::move(requiredType);
  f.scope = ctx_.scope;
  f.task = ctx_.task;
  f.file = ctx_.file;
  f.componentType = ctx_.componentType;
  // The component name is checked now, while the field path is at hand for the message.
  if (kind == RefKind::Object && !f.written.component.empty())
    Fail("\"component\" is for component references; this field holds an object");
  if (!f.written.component.empty() && !FindType(f.written.component))
    Fail("unknown component type " + Quote(f.written.component));
  ctx_.fixups->push_back(std::move(f));
}

void FieldLoader::ObjectRef(std::string_view name, Ref<GameObject>& ref) {
  const Json* j = Enter(name);
  if (!j) return;
  DropFixups();  // a later value of the same field wins
  ref.Reset();
  AddFixup(*j, RefKind::Object, {});
  Leave();
}

void FieldLoader::ComponentRef(std::string_view name, ComponentRefSlot& slot) {
  const Json* j = Enter(name);
  if (!j) return;
  DropFixups();
  // Cleared first, so that null in the file removes a reference set by an earlier value.
  slot.Set(nullptr);
  AddFixup(*j, RefKind::Component, {});
  Leave();
}

void FieldLoader::Asset(std::string_view name, AssetRefBase& ref, std::type_index type) {
  const Json* j = Enter(name);
  if (!j) return;
  if (j->is_null()) {
    AssetSlotAccess::Set(ref, nullptr, {});
  } else {
    if (!j->is_string())
      Fail("expected the name of a " + AssetRegistry::KindName(type) + ", got " + JsonTypeName(*j));
    std::string error;
    const std::string& n = j->get_ref<const std::string&>();
    void* p = AssetRegistry::Lookup(type, n, error);
    if (!p) Fail(error);
    AssetSlotAccess::Set(ref, p, n);
  }
  Leave();
}

void FieldLoader::Bindings(std::string_view name, BindingList& list) {
  const Json* j = Enter(name);
  if (!j) return;
  if (!j->is_array()) Fail(std::string("expected a list of bindings, got ") + JsonTypeName(*j));
  DropFixups();
  list.assign(j->size(), Binding{});
  for (std::size_t i = 0; i < j->size(); ++i) {
    const Json& e = (*j)[i];
    path_.push_back({std::string(), int(i)});
    if (!e.is_object()) Fail(std::string("expected a binding object, got ") + JsonTypeName(e));
    Binding& b = list[i];
    const Json* target = nullptr;
    const Json* arg = nullptr;
    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& k = it.key();
      if (k == "target") {
        target = &*it;
      } else if (k == "component" || k == "method") {
        if (!it->is_string() || OverflowToken(*it)) {
          path_.push_back({k, -1});
          Fail(std::string("expected a string, got ") + JsonTypeName(*it));
        }
        (k == "component" ? b.component : b.method) = it->get<std::string>();
      } else if (k == "argument") {
        arg = &*it;
      } else {
        path_.push_back({k, -1});
        Fail("unknown field of a binding (target, component, method, argument)");
      }
    }
    auto failAt = [&](const char* field, const std::string& m) {
      path_.push_back({field, -1});
      Fail(m);
    };
    if (b.component.empty()) failAt("component", "missing: the type whose operation is called");
    if (b.method.empty()) failAt("method", "missing: the operation to call");
    if (!target || target->is_null()) failAt("target", "missing: the object to call");
    ArgKind want = ArgKind::None;
    if (b.component == "GameObject") {
      if (b.method != "SetActive")
        failAt("method",
               "GameObject has no bindable operation " + Quote(b.method) + " (only SetActive)");
      want = ArgKind::Bool;
    } else {
      const TypeInfo* t = FindType(b.component);
      if (!t) failAt("component", "unknown component type " + Quote(b.component));
      const OperationInfo* op = t->FindOperation(b.method);
      if (!op) failAt("method", b.component + " has no bindable operation " + Quote(b.method));
      want = op->arg;
    }
    if (arg) {
      BindingArgument a;
      if (!ParseArgument(*arg, a)) failAt("argument", "expected an int, float, bool or string");
      if (want == ArgKind::None) failAt("argument", b.method + " takes no argument");
      if (want == ArgKind::Float && std::holds_alternative<int>(a)) a = float(std::get<int>(a));
      bool ok = (want == ArgKind::Int && std::holds_alternative<int>(a)) ||
                (want == ArgKind::Float && std::holds_alternative<float>(a)) ||
                (want == ArgKind::Bool && std::holds_alternative<bool>(a)) ||
                (want == ArgKind::String && std::holds_alternative<std::string>(a));
      if (!ok) failAt("argument", b.method + " takes " + ArgKindName(want));
      b.argument = std::move(a);
    } else if (b.component == "GameObject") {
      failAt("argument", "SetActive needs true or false");
    }
    path_.push_back({"target", -1});
    AddFixup(*target, RefKind::BindingTarget, b.component == "GameObject" ? "" : b.component);
    path_.pop_back();
    path_.pop_back();
  }
  Leave();
}

// Earlier fixups stay: a record is merged field by field, and each reference field drops its own
// when it is named again. False means no frame was opened, so EndRecord must not follow.
bool FieldLoader::BeginRecord(std::string_view name) {
  const Json* j = Enter(name);
  if (!j) return false;
  if (!j->is_object()) Fail(std::string("expected an object, got ") + JsonTypeName(*j));
  frames_.push_back({j, false, 0, {}});
  return true;
}

void FieldLoader::EndRecord() {
  // Must run while the record's frame and path are still in place, so that an unknown key is
  // reported with its full path.
  CheckUnused(frames_.back());
  frames_.pop_back();
  Leave();
}

bool FieldLoader::BeginList(std::string_view name, std::size_t& size) {
  const Json* j = Enter(name);
  if (!j) return false;
  if (!j->is_array()) Fail(std::string("expected a list, got ") + JsonTypeName(*j));
  // A list replaces the earlier one, so all references recorded below it go too.
  DropFixups();
  size = j->size();
  frames_.push_back({j, true, 0, {}});
  return true;
}

void FieldLoader::EndList() {
  frames_.pop_back();
  Leave();
}

// ---------------------------------------------------------------- checking

namespace {

// Passes every hook to the loader; a fault is noted and the walk goes on with the next
// field, from where the failed one began.
class Collector final : public Visitor {
 public:
  explicit Collector(FieldLoader& l) : loader_(l) {}
  void LayerMask(std::string_view n, std::uint32_t& m) override {
    Guard([&] { loader_.LayerMask(n, m); });
  }
  void Layer(std::string_view n, int& v) override {
    Guard([&] { loader_.Layer(n, v); });
  }
  void Flags(std::string_view n, std::uint32_t& b, const EnumInfo& e) override {
    Guard([&] { loader_.Flags(n, b, e); });
  }
  void Bool(std::string_view n, bool& v) override {
    Guard([&] { loader_.Bool(n, v); });
  }
  void Int(std::string_view n, int& v) override {
    Guard([&] { loader_.Int(n, v); });
  }
  void Float(std::string_view n, float& v) override {
    Guard([&] { loader_.Float(n, v); });
  }
  void RangedInt(std::string_view n, int& v, Range r) override {
    Guard([&] { loader_.RangedInt(n, v, r); });
  }
  void RangedFloat(std::string_view n, float& v, Range r) override {
    Guard([&] { loader_.RangedFloat(n, v, r); });
  }
  void Double(std::string_view n, double& v) override {
    Guard([&] { loader_.Double(n, v); });
  }
  void String(std::string_view n, std::string& v) override {
    Guard([&] { loader_.String(n, v); });
  }
  void Name(std::string_view n, std::string& v, std::string_view k) override {
    Guard([&] { loader_.Name(n, v, k); });
  }
  void Floats(std::string_view n, float* v, int c) override {
    Guard([&] { loader_.Floats(n, v, c); });
  }
  void RangedFloats(std::string_view n, float* v, int c, Range r) override {
    Guard([&] { loader_.RangedFloats(n, v, c, r); });
  }
  void Rotation(std::string_view n, Quat& q) override {
    Guard([&] { loader_.Rotation(n, q); });
  }
  void ColorValue(std::string_view n, Color& c) override {
    Guard([&] { loader_.ColorValue(n, c); });
  }
  void Enum(std::string_view n, std::int64_t& v, const EnumInfo* e) override {
    Guard([&] { loader_.Enum(n, v, e); });
  }
  void ObjectRef(std::string_view n, Ref<GameObject>& r) override {
    Guard([&] { loader_.ObjectRef(n, r); });
  }
  void ComponentRef(std::string_view n, ComponentRefSlot& s) override {
    Guard([&] { loader_.ComponentRef(n, s); });
  }
  void Bindings(std::string_view n, BindingList& b) override {
    Guard([&] { loader_.Bindings(n, b); });
  }
  void Asset(std::string_view n, AssetRefBase& r, std::type_index t) override {
    Guard([&] { loader_.Asset(n, r, t); });
  }
  bool BeginRecord(std::string_view n) override {
    bool open = false;
    Guard([&] { open = loader_.BeginRecord(n); });
    return open;
  }
  void EndRecord() override {
    Guard([&] { loader_.EndRecord(); });
  }
  bool BeginList(std::string_view n, std::size_t& size) override {
    bool open = false;
    Guard([&] { open = loader_.BeginList(n, size); });
    return open;
  }
  void EndList() override {
    Guard([&] { loader_.EndList(); });
  }

 private:
  template <class F>
  void Guard(F&& f) {
    const FieldLoader::Mark mark = loader_.Save();
    try {
      f();
    } catch (const LoadError& e) {
      loader_.Note(e.what());
      loader_.Restore(mark);
    }
  }
  FieldLoader& loader_;
};

}  // namespace

// Walks all fields and then checks for unknown keys. An empty `reflect` makes every key unknown
// except the reserved ones.
void WalkFields(FieldLoader& loader, const std::function<void(Visitor&)>& reflect) {
  if (!loader.collecting()) {
    if (reflect) reflect(loader);
    loader.Finish();
    return;
  }
  Collector collector(loader);
  if (reflect) reflect(collector);
  // Needs no guard, because a collecting loader notes unknown keys instead of throwing.
  loader.Finish();
}

}  // namespace eng::data::internal
