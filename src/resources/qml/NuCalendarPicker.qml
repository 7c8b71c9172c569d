import QtQuick
import QtQuick.Controls.Basic

// Picks a task's next review, start and due dates on a month calendar.
// Dates come in as local time "yyyy-MM-dd HH:mm:ss" (or "-" and "" for none) and go
// back as stored date text with the local offset, "yyyy-MM-dd HH:mm:ss +hhmm".
ThemedPanel {
    id: root
    width: 400
    height: 255

    // 0 next review, 1 start, 2 due
    property int field: 0
    property var values: ["", "", ""]
    property date shownMonth: firstOfMonth(new Date())
    readonly property var labels: [qsTr("Next Review"), qsTr("Start"), qsTr("Due")]

    function parseLocal(text) {
        if (typeof text !== "string" || text.length < 10)
            return null;
        var d = new Date(Number(text.substr(0, 4)), Number(text.substr(5, 2)) - 1, Number(text.substr(8, 2)),
                         text.length >= 19 ? Number(text.substr(11, 2)) : 0,
                         text.length >= 19 ? Number(text.substr(14, 2)) : 0,
                         text.length >= 19 ? Number(text.substr(17, 2)) : 0);
        return isNaN(d.getTime()) ? null : d;
    }
    function pad(n) { return (n < 10 ? "0" : "") + n; }
    function localText(d) {
        return d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate()) + " "
            + pad(d.getHours()) + ":" + pad(d.getMinutes()) + ":" + pad(d.getSeconds());
    }
    function storedText(d) {
        var offset = -d.getTimezoneOffset();
        var sign = offset < 0 ? "-" : "+";
        offset = Math.abs(offset);
        return localText(d) + " " + sign + pad(Math.floor(offset / 60)) + pad(offset % 60);
    }
    function firstOfMonth(d) { return new Date(d.getFullYear(), d.getMonth(), 1); }
    function sameDay(a, b) {
        return a !== null && b !== null && a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth()
            && a.getDate() === b.getDate();
    }
    function shownText(i) {
        var d = parseLocal(values[i]);
        return d === null ? qsTr("None") : d.toLocaleDateString(Qt.locale(), Locale.ShortFormat);
    }

    function onPresetValuesCompleted() {
        values = [qtSqlDTS1, qtSqlDTS2, qtSqlDTS3];
        var d = parseLocal(values[field]);
        shownMonth = firstOfMonth(d === null ? new Date() : d);
    }
    function selectNextReviewDate() {
        field = 0;
        var d = parseLocal(values[0]);
        shownMonth = firstOfMonth(d === null ? new Date() : d);
    }

    // Hands one date (or none) of the current field back to the host.
    function pick(day) {
        var text = "";
        if (day !== null) {
            // Keep the field's time of day; a field without date takes midnight.
            var old = parseLocal(values[field]);
            var d = new Date(day.getFullYear(), day.getMonth(), day.getDate(),
                             old ? old.getHours() : 0, old ? old.getMinutes() : 0, old ? old.getSeconds() : 0);
            values[field] = localText(d);
            text = storedText(d);
        } else {
            values[field] = "";
        }
        values = values.slice();
        if (field === 0)
            QtHandler.dateSelected(text);
        else if (field === 1)
            QtHandler.startDateSelected(text);
        else
            QtHandler.dueDateSelected(text);
    }
    function daysFromToday(n) {
        var t = new Date();
        return new Date(t.getFullYear(), t.getMonth(), t.getDate() + n);
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: 7
        color: root.theme.window
        border.color: qtWindowGotFocus == "1" ? root.theme.highlight : root.hint

        Column {
            id: fields
            x: 10
            y: 10
            width: 128
            spacing: 4
            Repeater {
                model: 3
                Rectangle {
                    objectName: "field" + index
                    width: fields.width
                    height: 38
                    radius: 5
                    color: root.field === index ? root.theme.highlight : root.theme.button
                    border.color: root.line
                    Text {
                        objectName: "fieldLabel" + index
                        x: 8; y: 4
                        text: root.labels[index]
                        font.pixelSize: 11
                        color: root.field === index ? root.theme.highlightedText : root.theme.buttonText
                    }
                    Text {
                        objectName: "fieldDate" + index
                        x: 8; y: 19
                        text: root.shownText(index)
                        font.pixelSize: 12
                        font.bold: true
                        color: root.field === index ? root.theme.highlightedText : root.theme.buttonText
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            root.field = index;
                            var d = root.parseLocal(root.values[index]);
                            if (d !== null)
                                root.shownMonth = root.firstOfMonth(d);
                        }
                    }
                }
            }
            Grid {
                columns: 2
                spacing: 4
                Repeater {
                    model: [ { label: qsTr("Today"), days: 0 }, { label: qsTr("Tomorrow"), days: 1 },
                             { label: qsTr("Next Week"), days: 7 }, { label: qsTr("None"), days: -1 } ]
                    Button {
                        objectName: "quick" + index
                        width: 62
                        height: 22
                        leftPadding: 0
                        rightPadding: 0
                        font.pixelSize: 10
                        text: modelData.label
                        onClicked: root.pick(modelData.days < 0 ? null : root.daysFromToday(modelData.days))
                    }
                }
            }
        }

        Button {
            objectName: "done"
            x: 10
            width: 128
            height: 22
            anchors { bottom: parent.bottom; bottomMargin: 10 }
            font.pixelSize: 11
            text: qsTr("Done")
            onClicked: QtHandler.hide()
        }

        Item {
            id: calendar
            x: 150
            y: 8
            width: parent.width - x - 10
            height: parent.height - 16

            Row {
                id: header
                width: parent.width
                height: 24
                Button {
                    objectName: "previousMonth"
                    width: 24; height: 22
                    text: "<"
                    onClicked: root.shownMonth = new Date(root.shownMonth.getFullYear(), root.shownMonth.getMonth() - 1, 1)
                }
                Text {
                    objectName: "month"
                    width: header.width - 48
                    height: 22
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: root.shownMonth.toLocaleDateString(Qt.locale(), "MMMM yyyy")
                    font.pixelSize: 13
                    font.bold: true
                    color: root.theme.windowText
                }
                Button {
                    objectName: "nextMonth"
                    width: 24; height: 22
                    text: ">"
                    onClicked: root.shownMonth = new Date(root.shownMonth.getFullYear(), root.shownMonth.getMonth() + 1, 1)
                }
            }

            readonly property int firstDay: Qt.locale().firstDayOfWeek % 7
            readonly property real cellWidth: width / 7

            Row {
                id: weekdays
                anchors.top: header.bottom
                Repeater {
                    model: 7
                    Text {
                        objectName: "weekday" + index
                        width: calendar.cellWidth
                        horizontalAlignment: Text.AlignHCenter
                        text: Qt.locale().dayName((calendar.firstDay + index) % 7, Locale.ShortFormat)
                        font.pixelSize: 10
                        color: root.theme.windowText
                    }
                }
            }

            Grid {
                id: days
                objectName: "days"
                anchors.top: weekdays.bottom
                anchors.topMargin: 2
                columns: 7
                readonly property date start: {
                    var first = root.shownMonth;
                    var lead = (first.getDay() - calendar.firstDay + 7) % 7;
                    return new Date(first.getFullYear(), first.getMonth(), 1 - lead);
                }
                Repeater {
                    model: 42
                    Rectangle {
                        readonly property date day: new Date(days.start.getFullYear(), days.start.getMonth(),
                                                             days.start.getDate() + index)
                        readonly property bool chosen: root.sameDay(day, root.parseLocal(root.values[root.field]))
                        objectName: "d" + Qt.formatDate(day, "yyyy-MM-dd")
                        width: calendar.cellWidth
                        height: 27
                        radius: 4
                        color: chosen ? root.theme.highlight : (cell.containsMouse ? root.hover : "transparent")
                        border.color: root.sameDay(day, new Date()) ? "#d23c3c" : "transparent"
                        Text {
                            anchors.centerIn: parent
                            text: day.getDate()
                            font.pixelSize: 12
                            // Days of the months beside it: faint.
                            color: chosen ? root.theme.highlightedText
                                 : (day.getMonth() === root.shownMonth.getMonth() ? root.theme.windowText : root.hint)
                        }
                        MouseArea {
                            id: cell
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: root.pick(day)
                        }
                    }
                }
            }
        }
    }
}
