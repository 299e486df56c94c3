// The last pass of a scene build: a reference field, found by its path in a component's
// reflected fields, set to the object or component it names once every object exists.
#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/data/internal/FieldLoader.h"

namespace eng::data::internal {

namespace {

class ReferenceSetter final : public Visitor {
 public:
  ReferenceSetter(const std::vector<Segment>& path, RefKind kind, GameObject& target,
                  const TypeInfo* pick)
      : path_(path), kind_(kind), target_(target), pick_(pick) {}
  SetResult result = SetResult::Missing;

  void ObjectRef(std::string_view name, Ref<GameObject>& ref) override {
    if (At(name, true) && kind_ == RefKind::Object) {
      ref.Reset(&target_);
      Finish(SetResult::Done);
    }
  }
  void ComponentRef(std::string_view name, ComponentRefSlot& slot) override {
    if (At(name, true) && kind_ == RefKind::Component) {
      for (auto& c : target_.components()) {
        if (slot.Accepts(*c) && (!pick_ || pick_->isInstance(*c))) {
          slot.Set(c.get());
          Finish(SetResult::Done);
          return;
        }
      }
      Finish(SetResult::NoComponent);
    }
  }
  void Bindings(std::string_view name, BindingList& list) override {
    // The binding's target sits two segments below the list: [i].target.
    bool m = Matches(name);
    if (!m || kind_ != RefKind::BindingTarget || depth_ + 3 != path_.size()) return;
    std::size_t i = std::size_t(path_[depth_ + 1].index);
    if (i < list.size()) {
      list[i].target.Reset(&target_);
      Finish(SetResult::Done);
    }
  }
  void LayerMask(std::string_view n, std::uint32_t&) override { At(n, true); }
  void Layer(std::string_view n, int&) override { At(n, true); }
  void Flags(std::string_view n, std::uint32_t&, const EnumInfo&) override { At(n, true); }
  void Bool(std::string_view n, bool&) override { At(n, true); }
  void Int(std::string_view n, int&) override { At(n, true); }
  void Float(std::string_view n, float&) override { At(n, true); }
  void Double(std::string_view n, double&) override { At(n, true); }
  void String(std::string_view n, std::string&) override { At(n, true); }
  void Floats(std::string_view n, float*, int) override { At(n, true); }
  void Rotation(std::string_view n, Quat&) override { At(n, true); }
  void ColorValue(std::string_view n, Color&) override { At(n, true); }
  void Enum(std::string_view n, std::int64_t&, const EnumInfo*) override { At(n, true); }
  void Asset(std::string_view n, AssetRefBase&, std::type_index) override { At(n, true); }
  bool BeginRecord(std::string_view n) override {
    if (!At(n, false)) return false;
    lists_.push_back(-1);
    ++depth_;
    return true;
  }
  void EndRecord() override {
    lists_.pop_back();
    --depth_;
  }
  bool BeginList(std::string_view n, std::size_t&) override {
    if (!At(n, false)) return false;
    lists_.push_back(0);
    ++depth_;
    return true;
  }
  void EndList() override {
    lists_.pop_back();
    --depth_;
  }

 private:
  // Whether this field is the next segment of the path (`leaf`: the last one). Every hook
  // calls it once, which keeps the element counter of an enclosing list right.
  void Finish(SetResult r) {
    result = r;
    done = true;
  }
  bool Matches(std::string_view name) {
    if (done || depth_ >= path_.size()) return false;
    if (!lists_.empty() && lists_.back() >= 0) return path_[depth_].index == lists_.back()++;
    return path_[depth_].index < 0 && path_[depth_].name == name;
  }
  bool At(std::string_view name, bool leaf) {
    bool m = Matches(name);
    return m && (leaf ? depth_ + 1 == path_.size() : depth_ + 1 < path_.size());
  }

  const std::vector<Segment>& path_;
  RefKind kind_;
  GameObject& target_;
  const TypeInfo* pick_;
  bool done = false;
  std::size_t depth_ = 0;
  std::vector<int> lists_;
};

}  // namespace

SetResult SetReference(Component& c, const std::vector<Segment>& path, RefKind kind,
                       GameObject& target, const TypeInfo* pick) {
  ReferenceSetter s(path, kind, target, pick);
  ReflectComponent(c, s);
  return s.result;
}

}  // namespace eng::data::internal
