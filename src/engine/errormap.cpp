/*
 * Gives each engine condition its numeric code and builds the errors that carry it. The other
 * helpers go through engineError, so the codes are kept in one switch.
 */
#include "engine/errormap.h"

// The high byte is the category: 9729 is 0x2601, category 0x26 and code 0x01, which DuplicateKey
// shares with RequiredValue and MasterMissing as category. A value outside the enum gives 0.
uint16_t engineCodeFor(EngineCondition condition) {
    switch (condition) {
    case EngineCondition::ServerSqlError:
        return 13059; // 0x3303
    case EngineCondition::UnknownAlias:
        return 10014; // 0x271E
    case EngineCondition::UnknownDriver:
        return 11777; // 0x2E01
    case EngineCondition::MissingFileTable:
        return 8712; // 0x2208
    case EngineCondition::DuplicateKey:
        return 9729; // 0x2601
    case EngineCondition::RequiredValue:
        return 9732; // 0x2604
    case EngineCondition::MasterMissing:
        return 9733; // 0x2605
    case EngineCondition::LostConnection:
        return 9495; // 0x2517
    case EngineCondition::NotConnected:
        return 10242; // 0x2802
    case EngineCondition::InvalidParameter:
        return 10498; // 0x2902
    case EngineCondition::InvalidFile:
        return 12038; // 0x2F06
    }
    return 0;
}

EngineError engineError(EngineCondition condition, int32_t nativeCode, const QString& message) {
    return EngineError(engineCodeFor(condition), nativeCode, message);
}

// The native code is 0 because the error is raised here and no server reported it.
EngineError notConnectedError() {
    return engineError(EngineCondition::NotConnected, 0, QStringLiteral("The database is not connected"));
}

EngineError parameterCountError(int expected, qsizetype given) {
    return engineError(
        EngineCondition::InvalidParameter, 0,
        QStringLiteral("The statement has %1 parameters, %2 values were given").arg(expected).arg(given));
}
