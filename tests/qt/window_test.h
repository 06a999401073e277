/*
 * Declares two Qt Test classes whose private slots are found through the meta-object and run as
 * tests, in declaration order.
 */
#pragma once

#include <QObject>

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  /* Qt Test calls a _data slot to fill a table, then runs the slot named without the suffix once
     per row. Rename both together, or the test loses its rows. */
  void controls_data();
  void controls();
  void windowAtStart();
  void windowManagerAnswerCorrected();
  void windowTheUsersAfterFollowUp();
  void focusAtStart();
  void tabCycle_data();
  void tabCycle();
  void mouseSelectsNothing();
  void keys_data();
  void keys();
  void buttonDrawnAsDefaultWithFocus();
  void arrowsOnButton_data();
  void arrowsOnButton();
  void arrowsInBoxMoveCaret_data();
  void arrowsInBoxMoveCaret();
  void pressAtStart();
  void pressUnderOtherSettings_data();
  void pressUnderOtherSettings();
  void emptyBox();
  void errorMessages_data();
  void errorMessages();
  void errorBox();
  void longMessage_data();
  void longMessage();
  void toolkitTranslations();
  void separatorOnLocaleChange();
  void titleRule_data();
  void titleRule();
  void scrollBars_data();
  void scrollBars();
  void focusScrollsIntoView();
  void startRequest_data();
  void startRequest();
  void scaledScreen();
};

/* As a class of its own, it needs its own QTest::qExec call. */
class HardeningTest : public QObject {
  Q_OBJECT

 private slots:
  void millionCharacters();
  void thousandPresses();
};
