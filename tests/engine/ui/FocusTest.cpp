// Keyboard and gamepad focus: which buttons it reaches, where arrows move it, what Return and
// Escape press.
#include "UiFixture.h"
#include "engine/ui/Focus.h"
#include "engine/ui/InputField.h"

namespace {

using uitest::UiFixture;

struct Focus : UiFixture {
  void SetUp() override {
    UiFixture::SetUp();
    canvas->AddComponent<eng::KeyboardNavigation>();
    // A row of three, and a big one below the middle (the screen's main action).
    left = &MakeButton("Left", *canvas, 100, 500, 100, 80);
    middle = &MakeButton("Middle", *canvas, 400, 500, 100, 80);
    right = &MakeButton("Right", *canvas, 700, 500, 100, 80);
    play = &MakeButton("Play", *canvas, 350, 200, 300, 120);
    focus();  // the program makes the system with the interface
    engine.Frame();
  }
  eng::FocusSystem& focus() { return engine.System<eng::FocusSystem>(); }
  void Tap(const char* key) {
    input().SetKey(key, true);
    input().SetKey(key, false);  // within one frame, like a quick tap
    engine.Frame();
  }
  eng::Selectable* focused() { return focus().focused(); }
  eng::Button *left, *middle, *right, *play;
};

TEST_F(Focus, FirstKeyShowsTheBiggestButtonThenArrowsMoveByDirection) {
  EXPECT_EQ(focused(), nullptr) << "no focus shows before a key is used";
  Tap("down");
  EXPECT_EQ(focused(), play);
  struct Step {
    const char* key;
    eng::Button* Focus::*expect;
  } steps[] = {
      {"up", &Focus::middle},                              // straight above
      {"right", &Focus::right}, {"right", &Focus::right},  // nothing further right: stays
      {"a", &Focus::middle},                               // WASD too
      {"left", &Focus::left},
  };
  for (const Step& s : steps) {
    Tap(s.key);
    EXPECT_EQ(focused(), this->*s.expect) << s.key;
  }
  Tap("return");
  EXPECT_EQ(clicks["Left"], 1);
  EXPECT_EQ(clicks["Middle"], 0);
}

TEST_F(Focus, StickHeldMovesOnceThenRepeats) {
  focus().Focus(left);
  input().SetAxis("Horizontal", 0.9f);
  engine.Frame();
  EXPECT_EQ(focused(), middle);
  engine.Frame();
  EXPECT_EQ(focused(), middle) << "no repeat before the delay";
  engine.RunFor(0.45);
  EXPECT_EQ(focused(), right) << "held: repeats";
}

TEST_F(Focus, ButtonsUnderAModalPanelAreNotReachedAndEscapePressesTheTopmostBack) {
  middle->gameObject().AddComponent<eng::FocusBack>();
  EXPECT_EQ(focus().Candidates().size(), 4u);
  Tap("escape");
  EXPECT_EQ(clicks["Middle"], 1) << "the screen's back action";

  // A dim layer over everything with a dialog and its own close button.
  auto& modal = Widget("Modal", *canvas, 0, 0, 1280, 720);
  eng::Button& close = MakeButton("Close", modal, 560, 300, 160, 80);
  close.gameObject().AddComponent<eng::FocusBack>();
  engine.Frame();
  ASSERT_EQ(focus().Candidates().size(), 1u);
  EXPECT_EQ(focus().Candidates()[0], &close);
  Tap("escape");
  EXPECT_EQ(clicks["Close"], 1);
  EXPECT_EQ(clicks["Middle"], 1) << "the covered back button is not pressed";

  focus().SetBackKeyEnabled(false);  // a phone: the screens handle the back key
  Tap("escape");
  EXPECT_EQ(clicks["Close"], 1);
}

// A dialog opened over the focused button takes the focus at once (the frame does not show
// through it), and of its two equal buttons the focus lands on the safe one, its back action.
TEST_F(Focus, ADialogTakesTheFocusOnItsSafeChoice) {
  Tap("down");
  ASSERT_EQ(focused(), play);
  auto& modal = Widget("Quit", *canvas, 0, 0, 1280, 720);
  MakeButton("Yes", modal, 400, 300, 220, 90);
  eng::Button& no = MakeButton("No", modal, 680, 300, 220, 90);
  no.gameObject().AddComponent<eng::FocusBack>();
  engine.Frame();
  EXPECT_EQ(focused(), &no);
  Tap("return");
  EXPECT_EQ(clicks["No"], 1);
  EXPECT_EQ(clicks["Yes"], 0);
}

TEST_F(Focus, CanvasesWithoutNavigationAndNotInteractableButtonsAreSkipped) {
  middle->interactable = false;
  Tap("right");
  focus().Focus(left);
  Tap("right");
  EXPECT_EQ(focused(), right) << "passes over the disabled one";
  canvas->GetComponent<eng::KeyboardNavigation>()->SetEnabled(false);
  EXPECT_TRUE(focus().Candidates().empty());
}

TEST_F(Focus, ReturnStartsTypingInAFieldAndKeysThenBelongToIt) {
  auto& go = Widget("Name", *canvas, 400, 650, 300, 60);
  auto& field = go.AddComponent<eng::InputField>();
  auto& label = engine.CreateGameObject("Text", &go.transform()).AddComponent<eng::Text>();
  field.textComponent = &label;
  engine.Frame();
  focus().Focus(&field);
  Tap("return");
  ASSERT_TRUE(field.isFocused());
  input().FeedText("ab");
  Tap("down");  // typing: the focus stays
  EXPECT_EQ(focused(), &field);
  EXPECT_EQ(field.text(), "ab");
  Tap("return");  // ends the edit, and presses nothing in the same frame
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(clicks["Play"], 0);
}

TEST_F(Focus, APointerPressHidesTheFocus) {
  Tap("down");
  ASSERT_NE(focused(), nullptr);
  input().SetPointer(10, 10, true);
  engine.Frame();
  EXPECT_EQ(focused(), nullptr);
}

}  // namespace
