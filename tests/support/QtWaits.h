#pragma once

// QTest's checks report to QTest's own log, which GoogleTest never reads, and
// then return from the test: a condition that never came left the test
// passing. In these tests they report to GoogleTest and end the test as an
// ASSERT does. Force-included into every test; a test without QtTest on its
// include path has none of these macros to mend.
#if __has_include(<QTest>)
#include <QTest>
#include <gtest/gtest.h>

#undef QVERIFY
#define QVERIFY(condition) ASSERT_TRUE(condition) << #condition
#undef QVERIFY2
#define QVERIFY2(condition, message) ASSERT_TRUE(condition) << #condition << ": " << (message)
#undef QCOMPARE
#define QCOMPARE(actual, expected) ASSERT_EQ(actual, expected)

#undef QTRY_VERIFY_WITH_TIMEOUT
#define QTRY_VERIFY_WITH_TIMEOUT(condition, timeout)                                                                 \
    ASSERT_TRUE(QTest::qWaitFor([&]() { return bool(condition); }, timeout))                                        \
        << "waited " << (timeout) << " ms for " #condition
#undef QTRY_VERIFY
#define QTRY_VERIFY(condition) QTRY_VERIFY_WITH_TIMEOUT(condition, 5000)
#undef QTRY_VERIFY2_WITH_TIMEOUT
#define QTRY_VERIFY2_WITH_TIMEOUT(condition, message, timeout)                                                       \
    ASSERT_TRUE(QTest::qWaitFor([&]() { return bool(condition); }, timeout))                                        \
        << "waited " << (timeout) << " ms for " #condition ": " << (message)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(condition, message) QTRY_VERIFY2_WITH_TIMEOUT(condition, message, 5000)
#undef QTRY_COMPARE_WITH_TIMEOUT
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                                         \
    do {                                                                                                             \
        (void)QTest::qWaitFor([&]() { return (actual) == (expected); }, timeout);                                       \
        ASSERT_EQ(actual, expected) << "after waiting " << (timeout) << " ms";                                       \
    } while (false)
#undef QTRY_COMPARE
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
#endif
