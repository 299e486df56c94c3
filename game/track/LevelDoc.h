#pragma once
// LevelDoc: the JSON values the level generator writes, and the one way they are written.
// Numbers keep whether they are whole or not (a `rise` of -2 and one of -2.0 are written as
// they were made), objects keep their keys in the order they were set, and a real number is
// written as the shortest text that reads back to the same double, in a fixed, locale-free
// form: the same document is the same bytes on every machine and standard library.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace game {

class LevelDoc {
 public:
  enum class Type { Whole, Real, Bool, Text, List, Object };
  using Member = std::pair<std::string, LevelDoc>;

  LevelDoc() : type_(Type::Object) {}
  LevelDoc(int v) : type_(Type::Whole), whole_(v) {}
  LevelDoc(long long v) : type_(Type::Whole), whole_(v) {}
  LevelDoc(double v) : type_(Type::Real), real_(v) {}
  LevelDoc(bool v) : type_(Type::Bool), whole_(v) {}
  LevelDoc(const char* v) : type_(Type::Text), text_(v) {}
  LevelDoc(std::string v) : type_(Type::Text), text_(std::move(v)) {}

  static LevelDoc List(std::initializer_list<LevelDoc> items = {});
  static LevelDoc Object(std::initializer_list<Member> members = {});

  Type type() const { return type_; }
  bool IsNumber() const { return type_ == Type::Whole || type_ == Type::Real; }
  double Number() const { return type_ == Type::Real ? real_ : double(whole_); }
  const std::string& Text() const { return text_; }

  // Lists.
  void Push(LevelDoc v) { items_.push_back(std::move(v)); }
  std::size_t Size() const { return type_ == Type::Object ? members_.size() : items_.size(); }
  const std::vector<LevelDoc>& Items() const { return items_; }
  std::vector<LevelDoc>& Items() { return items_; }
  // Objects: Set replaces a key in place or appends it; Find is null for a missing key.
  LevelDoc& Set(const std::string& key, LevelDoc v);
  LevelDoc* Find(const std::string& key);
  const LevelDoc* Find(const std::string& key) const;
  bool Erase(const std::string& key);
  const std::vector<Member>& Members() const { return members_; }

  // One line: `{"a": 1, "b": [2.5, "x"]}`.
  std::string Compact() const;
  void AppendCompact(std::string& out) const;

 private:
  Type type_;
  long long whole_ = 0;
  double real_ = 0;
  std::string text_;
  std::vector<LevelDoc> items_;
  std::vector<Member> members_;
};

// The shortest decimal text that reads back as `v`: "12.0", "0.35", "1e-05", "-1.5e+16".
std::string FormatReal(double v);
// Reads a plain decimal ("14.25", "-3", "0.5") exactly as the nearest double; false for
// anything else (signs and digits only, at most 15 significant digits).
bool ParseDecimal(const std::string& text, double& out);

// A level document as a file: one top-level entry a line, lists one element a line, so a
// change reads as a short diff.
std::string WriteLevelFile(const LevelDoc& doc);

}  // namespace game
