#pragma once
// Answers the next real message box as a user would, once it is on screen:
// for tests that drive a modal dialog instead of a responder.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

inline void AnswerNextMessageBox(std::function<void(QMessageBox*)> answer) {
  auto* poll = new QTimer(QApplication::instance());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll->stop();
    poll->deleteLater();
    answer(box);
  });
  poll->start();
}
