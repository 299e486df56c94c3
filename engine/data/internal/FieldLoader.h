#pragma once
// Internal: reads JSON into reflected fields (the first pass of a scene build, FieldLoader.cpp)
// and sets references afterwards (the last pass, ReferenceSetter.cpp), once every object of
// the file exists.

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/data/Reflect.h"

namespace eng::data::internal {

using Json = nlohmann::json;

// A load failure with its full message (file, object path, field).
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Segment {
  std::string name;  // a field name, or empty for a list element
  int index = -1;    // the element index inside a list
};
std::string PathText(const std::vector<Segment>& path);

// How a reference is written: {"ref": "id"}, {"ref": "id", "path": "Child"} (below that
// object), {"path": "Root/Child"} (from the file's roots), plus "component" for the type.
struct RefDef {
  std::string id;
  std::string path;
  std::string component;
  bool hasId = false;
  bool hasPath = false;
};

enum class RefKind : std::uint8_t { Object, Component, BindingTarget };

// A reference to set once every object is built.
struct Fixup {
  Component* component = nullptr;  // owner of the field
  std::vector<Segment> path;
  RefDef written;  // as the file wrote it
  RefKind kind = RefKind::Object;
  std::string requiredType;  // BindingTarget: the component type the target must have
  int scope = 0;
  int task = 0;  // the object being built, for messages
  const std::string* file = nullptr;
  std::string componentType;
};

// Context of the component being loaded; the message prefix is built only on failure.
struct LoadContext {
  std::function<std::string()> where;  // `file: object "path": component Type`
  std::vector<Fixup>* fixups = nullptr;
  std::size_t fixupsFrom = 0;  // fixups of this object start here
  Component* component = nullptr;
  int scope = 0;
  int task = 0;
  const std::string* file = nullptr;
  std::string componentType;
  // Checking: faults are added here and the walk goes on with the next field.
  std::vector<std::string>* faults = nullptr;
};

// Loads `patch` (a JSON object) into the fields of a component or record. Fields absent
// from the patch keep their values; a list in the patch replaces the whole list. Unknown
// fields, wrong JSON types and values out of range throw LoadError.
class FieldLoader final : public Visitor {
 public:
  FieldLoader(LoadContext& ctx, const Json& patch, std::vector<std::string_view> reserved);
  // Fails on a field of the patch that the walk did not visit.
  void Finish();

  void LayerMask(std::string_view name, std::uint32_t& mask) override;
  void Layer(std::string_view name, int& layer) override;
  void Flags(std::string_view name, std::uint32_t& bits, const EnumInfo& names) override;
  void Bool(std::string_view name, bool& v) override;
  void Int(std::string_view name, int& v) override;
  void Float(std::string_view name, float& v) override;
  void RangedInt(std::string_view name, int& v, Range range) override;
  void RangedFloat(std::string_view name, float& v, Range range) override;
  void RangedFloats(std::string_view name, float* v, int count, Range range) override;
  void Double(std::string_view name, double& v) override;
  void String(std::string_view name, std::string& v) override;
  void Name(std::string_view name, std::string& v, std::string_view kind) override;
  void Floats(std::string_view name, float* values, int count) override;
  void Rotation(std::string_view name, Quat& q) override;
  void ColorValue(std::string_view name, Color& c) override;
  void Enum(std::string_view name, std::int64_t& value, const EnumInfo* info) override;
  void ObjectRef(std::string_view name, Ref<GameObject>& ref) override;
  void ComponentRef(std::string_view name, ComponentRefSlot& slot) override;
  void Bindings(std::string_view name, BindingList& list) override;
  void Asset(std::string_view name, AssetRefBase& ref, std::type_index type) override;
  bool BeginRecord(std::string_view name) override;
  void EndRecord() override;
  bool BeginList(std::string_view name, std::size_t& size) override;
  void EndList() override;

  [[noreturn]] void Fail(const std::string& message) const;
  // The full message of a fault at the current field.
  std::string Message(const std::string& message) const;
  bool collecting() const { return ctx_.faults != nullptr; }
  // Where the walk stands, to go back to after a fault while checking.
  struct Mark {
    std::size_t path, frames;
  };
  Mark Save() const { return {path_.size(), frames_.size()}; }
  void Restore(Mark m) {
    path_.resize(m.path);
    frames_.resize(m.frames);
  }
  void Note(const std::string& fullMessage) { ctx_.faults->push_back(fullMessage); }

 private:
  struct Frame {
    const Json* node;
    bool list;
    std::size_t next = 0;
    std::vector<const Json*> used;
  };
  const Json* Enter(std::string_view name);
  void Leave() { path_.pop_back(); }
  void CheckUnused(const Frame& f);
  double Number(const Json& j);
  // A number too large for any field, marked by ParseContent, fails here with its text.
  void CheckOverflow(const Json& j) const;
  // Int and Float, with an optional range to hold the value to.
  void ReadInt(std::string_view name, int& v, const Range* range);
  void ReadFloat(std::string_view name, float& v, const Range* range);
  void ReadFloats(std::string_view name, float* values, int count, const Range* range);
  void CheckRange(const Json& j, double value, const Range* range) const;
  void AddFixup(const Json& j, RefKind kind, std::string requiredType);
  // Forgets earlier references at or below the current field: a later value replaces them.
  void DropFixups();

  LoadContext& ctx_;
  std::vector<Frame> frames_;
  std::vector<Segment> path_;
};

// Walks `reflect` over the loader and checks for unknown fields. Strict, it stops at the
// first fault (LoadError); with a fault list in the context, every bad field is noted.
void WalkFields(FieldLoader& loader, const std::function<void(Visitor&)>& reflect);

// Reads a reference value; false for null. Throws through `fail` when malformed.
bool ParseRef(const Json& j, RefDef& out, const std::function<void(const std::string&)>& fail);
// Binding argument from JSON (int, float, bool or string).
bool ParseArgument(const Json& j, BindingArgument& out);

// Walks a component to `path` and sets the reference there: to `target` itself, or for a
// component reference to the first component of `target` that the field can hold (and
// that is a `pick`, when given).
enum class SetResult : std::uint8_t { Done, Missing, NoComponent };
SetResult SetReference(Component& c, const std::vector<Segment>& path, RefKind kind,
                       GameObject& target, const TypeInfo* pick);

// Parses content text. A number too large for a double (1e400) does not stop the parse:
// it becomes a marker that the loader refuses at its field, so the message names the
// object and the field. Throws nlohmann's parse_error on bad syntax.
Json ParseContent(const std::string& text);
// The number's text when `j` is such a marker, else null.
const std::string* OverflowToken(const Json& j);

// "a string", "an array", ... for messages.
const char* JsonTypeName(const Json& j);

}  // namespace eng::data::internal
