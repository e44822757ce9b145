/*
 * Gives the hooks their neutral results: the bool hooks return true so the action goes on,
 * Component hands back its argument and Value returns an empty text.
 */
#include "framework/customhooks.h"

namespace CustomHooks {
bool BeforeDelete(const QString&, const QString&, Query&) {
    return true;
}
bool BeforePost(const QString&, Query&, EditState) {
    return true;
}
void AfterPost(const QString&, Query&, Query&, EditState) {}
void AfterInsert(Query&, QWidget*) {}
bool OnEdit(const QString&) {
    return true;
}
QObject* Component(QObject* component) {
    return component;
}
void Validation() {}
QString Value(const QString&, const QString&) {
    return QString();
}
} // namespace CustomHooks
