// A DXF drawing as ezdxf reads it: tests/media/dxf_check.py (MS_DXF_CHECK, defined by the test
// program's build) prints the audit's findings and the entities as JSON. Tests judge what the
// programs draw by what a well-known reader makes of the file, not by its text.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace ms::test {

// The drawing's audit ("errors", "fixes") and content ("entities", ...); the reader itself
// must end well.
inline QJsonObject ReadWithEzdxf(const QString& path) {
    QProcess p;
    p.start("/usr/bin/python3", {MS_DXF_CHECK, path});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// ReadWithEzdxf of a drawing whose audit finds nothing to report or mend.
inline QJsonObject AuditedDxf(const QString& path) {
    QJsonObject o = ReadWithEzdxf(path);
    EXPECT_TRUE(o["errors"].toArray().isEmpty()) << QJsonDocument(o).toJson().toStdString();
    EXPECT_TRUE(o["fixes"].toArray().isEmpty()) << QJsonDocument(o).toJson().toStdString();
    return o;
}

// The size of each entity of a drawing: a line's length, a circle's radius, a polyline's
// length (a closed one with its closing side).
inline std::vector<double> EntitySizes(const QJsonArray& entities) {
    std::vector<double> sizes;
    const auto at = [](const QJsonArray& points, qsizetype i) {
        const QJsonArray p = points[i].toArray();
        return std::pair{p[0].toDouble(), p[1].toDouble()};
    };
    for (const auto& v : entities) {
        const QJsonObject e = v.toObject();
        if (e["type"] == "CIRCLE") {
            sizes.push_back(e["radius"].toDouble());
            continue;
        }
        const QJsonArray points = e["points"].toArray();
        const qsizetype n = points.size();
        const qsizetype sides = e["closed"].toBool() ? n : n - 1;
        double length = 0.0;
        for (qsizetype i = 0; i < sides; ++i) {
            const auto [x1, y1] = at(points, i);
            const auto [x2, y2] = at(points, (i + 1) % n);
            length += std::hypot(x2 - x1, y2 - y1);
        }
        sizes.push_back(length);
    }
    return sizes;
}

// The number a measurement label reads after its name ("D:0.778mm" gives 0.778), to compare
// with the size the drawing gives its shape.
inline double LabelNumber(const std::u16string& label) {
    const QString text = QString::fromStdU16String(label);
    const qsizetype start = text.indexOf(u':') + 1;
    qsizetype end = start;
    while (end < text.size() && (text[end].isDigit() || text[end] == u'.' || text[end] == u'-'))
        ++end;
    bool number = false;
    const double value = text.mid(start, end - start).toDouble(&number);
    EXPECT_TRUE(number) << text.toStdString();
    return value;
}

} // namespace ms::test
