// A name typed on a phone: a tap on the profile's name field brings up the page's own text
// box (a phone's keyboard comes only for one), what is typed there fills the game's field
// within its limit, once, and the keyboard's done ends the edit; the saved profile has it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PORTRAIT, openGame, openPhone } from './phone.mjs';

const FIELD = 'MainMenu/ProfilePanel/Window/NameField';

test('the profile name is typed with the phone keyboard', async () => {
  const phone = await openPhone(PORTRAIT);
  try {
    const g = await openGame(phone.context, phone.base);
    await g.waitScene('Consent');
    await g.tapInto('Agree', 'MySplashScreen');
    await g.waitScene('MyMainMenu', 20000);
    await g.settleMainMenu();
    await g.tap('MainMenu/MenuPanel/TopBar/Profile');
    await g.tap(FIELD);
    const focused = () => g.page.evaluate(() => document.activeElement && document.activeElement.id === 'typing');
    assert.ok(await focused(), 'the tap focused the page\'s text box');

    await g.page.keyboard.type('Ana Maria', { delay: 30 });
    await g.page.waitForTimeout(300);
    assert.equal(await g.text(FIELD + '/Text'), 'Ana Maria', 'typed once, not twice');
    await g.page.keyboard.press('Backspace');
    await g.page.keyboard.type('e Longname the Third', { delay: 20 });
    await g.page.waitForTimeout(300);
    assert.equal(await g.text(FIELD + '/Text'), 'Ana Marie Long', 'cut to the 14-character limit');
    assert.equal(await g.page.evaluate(() => document.getElementById('typing').value), 'Ana Marie Long');
    assert.equal(await g.text('MainMenu/ProfilePanel/Window/NameCount'), '14/14');

    await g.page.keyboard.press('Enter');
    await g.page.waitForTimeout(300);
    assert.ok(!(await focused()), 'done hides the keyboard');
    assert.equal(await g.page.evaluate(() => Module._sky_web_typing()), 0, 'the field\'s edit ended');

    // A tap on the field and then elsewhere: the keyboard goes with the edit.
    await g.tap(FIELD);
    assert.ok(await focused());
    await g.tap('MainMenu/ProfilePanel/Window/Avatar2');
    await g.page.waitForTimeout(400);
    assert.ok(!(await focused()), 'a tap elsewhere hides the keyboard');

    await g.tap('SAVE PROFILE');
    await g.stored();
    // The game keeps profile names in capitals.
    assert.equal(JSON.parse(await g.readSave()).ProfileName, 'ANA MARIE LONG');
  } finally {
    await phone.close();
  }
});
