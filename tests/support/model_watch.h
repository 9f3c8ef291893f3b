#pragma once

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QWidget>

// watchModel: a QAbstractItemModelTester on the model for the rest of its
// life. Every change the model announces is checked as it happens (each
// begin paired with its end, counts that match the rows inserted or removed,
// indexes, parents and data valid at every step), and a fault fails the test
// function that runs. A model is watched once however often it is named.
//
// The tester also asks for more rows after each change, so a model that
// pages loads every page while watched: a case about the paging itself
// leaves its model unwatched.
inline void watchModel(QAbstractItemModel* model) {
    if (!model || model->property("watchedByTester").toBool())
        return;
    model->setProperty("watchedByTester", true);
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 model);
}

// The models of every item view under root, as they are now.
inline void watchViewModels(const QWidget* root) {
    for (const QAbstractItemView* view : root->findChildren<QAbstractItemView*>())
        watchModel(view->model());
}
