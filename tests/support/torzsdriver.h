// Drives a master data window in widget tests: opens a table as the Browse menu does and reaches
// its controls by objectName. The fixture resets `window` in its TearDown, before the data module
// it depends on goes.
#pragma once

#include "framework/tablewindow.h"
#include "framework/torzs.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

struct TorzsWindowDriver {
    std::unique_ptr<TTorzsfm> window;

    // waitActive: the window is made the active one before it loads (focus-driven look-ups need it).
    TTorzsfm& open(const QString& tableText, bool allowWrite = true, bool selectMode = false,
                   const QString& search = QString(), bool waitActive = false) {
        TableWindowRequest request;
        EXPECT_TRUE(PrepareTableWindow(tableText, QString(), search, allowWrite, selectMode, request));
        request.mustRebuild = request.mustReload = true;
        window = std::make_unique<TTorzsfm>(request.table, request.module);
        window->show();
        if (waitActive) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        window->prepare(request);
        return *window;
    }

    template <typename W = QWidget> W* control(const QString& name) { return window->findChild<W*>(name); }
    QLineEdit* edit(const char* field) {
        return control<QLineEdit>(QStringLiteral("E_") + QLatin1String(field));
    }
    void click(const char* button) { control<QToolButton>(QString::fromLatin1(button))->click(); }
    // The current row's value of a field, as the window's data set holds it.
    QString current(const char* field) {
        return window->core().rows().fieldByName(QLatin1String(field))->asString();
    }
};
