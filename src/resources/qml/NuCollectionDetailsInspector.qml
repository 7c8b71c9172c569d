import QtQuick
import QtQuick.Controls.Basic

// Shows and edits the project or context selected in the library. Every edit goes
// to the host as (column name, value); dates as stored date text with the local offset.
ThemedPanel {
    id: root
    width: 560
    height: 435

    signal contextAssignmentChanged()

    property string role: ""
    // The ring of the control the keyboard is in.
    readonly property color focusRing: theme.highlight
    readonly property bool isProject: qtItemType === "P"
    readonly property bool isContext: qtItemType === "C"
    readonly property var contexts: (typeof contextModel === "object" && contextModel !== null) ? contextModel : null

    // The row whose values are shown.
    property string shownUID: ""

    function updatePanelSelection() {
        // A new row shows its plain context assignments first.
        role = "";
        // And its own dates, not a text typed for the row before.
        if (qtItemUID !== shownUID) {
            shownUID = qtItemUID;
            startInput.showStored();
            dueInput.showStored();
        }
    }
    function activateFirstInputOnPanel() {
        if (isProject || isContext)
            titleField.forceActiveFocus();
    }
    function loadItemStarting() {
        role = "";
    }

    function send(field, value) {
        QtHandler.ReviewDataChangedForField(field, value);
    }
    function pad(n) { return (n < 10 ? "0" : "") + n; }
    // A typed date as stored date text at local midnight, "" for none, null when unreadable.
    function storedDate(text) {
        text = text.trim();
        if (text === "")
            return "";
        var d = Date.fromLocaleDateString(Qt.locale(), text, Locale.ShortFormat);
        // The parsed day may come as midnight UTC, which west of UTC is the evening before.
        if (!isNaN(d.getTime()) && d.getUTCHours() === 0 && d.getUTCMinutes() === 0)
            d = new Date(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate());
        if (isNaN(d.getTime()) && /^\d{4}-\d{2}-\d{2}$/.test(text))
            d = new Date(Number(text.substr(0, 4)), Number(text.substr(5, 2)) - 1, Number(text.substr(8, 2)));
        if (isNaN(d.getTime()))
            return null;
        if (d.getFullYear() < 100)
            d.setFullYear(d.getFullYear() + 2000);
        // A two-digit year is read into the 1900s; it means this century.
        else if (d.getFullYear() < 2000 && Qt.locale().dateFormat(Locale.ShortFormat).indexOf("yyyy") < 0)
            d.setFullYear(d.getFullYear() + 100);
        var offset = -d.getTimezoneOffset();
        var sign = offset < 0 ? "-" : "+";
        offset = Math.abs(offset);
        return d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate()) + " 00:00:00 " + sign
            + pad(Math.floor(offset / 60)) + pad(offset % 60);
    }

    // A local wall time "yyyy-MM-dd HH:mm:ss" as the locale's short date alone.
    function shownDate(wallTime) {
        if (!/^\d{4}-\d{2}-\d{2}/.test(wallTime))
            return "";
        var d = new Date(Number(wallTime.substr(0, 4)), Number(wallTime.substr(5, 2)) - 1, Number(wallTime.substr(8, 2)));
        return d.toLocaleDateString(Qt.locale(), Locale.ShortFormat);
    }

    // The forms a typed date is read in, for the note under a text that is no date.
    function dateNote(typed) {
        var today = new Date();
        var iso = today.getFullYear() + "-" + pad(today.getMonth() + 1) + "-" + pad(today.getDate());
        return qsTr("\"%1\" is no date. Type a date such as %2 or %3.")
            .arg(typed.trim()).arg(today.toLocaleDateString(Qt.locale(), Locale.ShortFormat)).arg(iso);
    }

    component DateInput: TextField {
        id: dateInput
        property string field: ""
        property string wallTime: ""
        // A typed text that is no date: kept as typed, with the note, and nothing is sent.
        property bool unread: false
        width: 120; height: 24
        font.pixelSize: 12
        placeholderText: qsTr("None")
        text: root.shownDate(wallTime)
        function showStored() {
            unread = false;
            text = Qt.binding(function() { return root.shownDate(wallTime); });
        }
        onWallTimeChanged: showStored()
        onEditingFinished: {
            var stored = root.storedDate(text);
            if (stored === null) {
                note.text = root.dateNote(text);
                unread = true;
                return;
            }
            if (text.trim() !== root.shownDate(wallTime))
                root.send(field, stored);
            showStored();
        }
        ToolTip {
            id: note
            objectName: dateInput.objectName + "Note"
            visible: dateInput.unread
            delay: 0
            timeout: -1
            closePolicy: Popup.NoAutoClose
            y: dateInput.height + 2
            width: 300
        }
    }

    component FieldLabel: Text {
        width: 92
        height: 24
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 12
        color: root.theme.windowText
    }
    component FieldInput: TextField {
        property string field: ""
        property string value: ""
        height: 24
        font.pixelSize: 12
        text: value.trim() === "" ? "" : value
        onEditingFinished: if (text !== (value.trim() === "" ? "" : value)) root.send(field, text)
    }
    // Choices side by side, one of them taken. One stop of the Tab chain: the arrow keys
    // move the keyboard's ring from choice to choice, Space or Return takes the ringed one.
    component ChoiceRow: Row {
        id: choice
        property string field: ""
        property string value: ""
        property var labels: []
        property var colours: []
        property int minWidth: 50
        property int ringed: 0
        spacing: 3
        activeFocusOnTab: true
        onActiveFocusChanged: {
            if (!activeFocus)
                return;
            var taken = parseInt(value);
            ringed = isNaN(taken) || taken < 0 || taken >= labels.length ? 0 : taken;
        }
        function take(index) {
            if (value !== String(index))
                root.send(field, String(index));
        }
        Keys.onLeftPressed: ringed = Math.max(0, ringed - 1)
        Keys.onRightPressed: ringed = Math.min(labels.length - 1, ringed + 1)
        Keys.onSpacePressed: take(ringed)
        Keys.onReturnPressed: take(ringed)
        Keys.onEnterPressed: take(ringed)
        Repeater {
            model: choice.labels
            Rectangle {
                objectName: choice.field + index
                readonly property bool on: choice.value === String(index)
                readonly property bool hasRing: choice.activeFocus && choice.ringed === index
                z: hasRing ? 1 : 0
                width: Math.max(choice.minWidth, caption.implicitWidth + 16)
                height: 24
                radius: 5
                // A taken choice in its own colour where it has one, else in the selection's.
                readonly property bool ownColour: on && choice.colours.length > index
                color: ownColour ? choice.colours[index] : (on ? root.theme.highlight : root.theme.button)
                border.color: root.line
                // Around the choice, so that it shows on a taken one's colour too.
                Rectangle {
                    visible: parent.hasRing
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: parent.radius + 3
                    color: "transparent"
                    border.color: root.focusRing
                    border.width: 2
                }
                Text {
                    id: caption
                    objectName: choice.field + index + "Caption"
                    anchors.centerIn: parent
                    text: modelData
                    font.pixelSize: 12
                    color: parent.ownColour ? root.inkOn(parent.color)
                         : (parent.on ? root.theme.highlightedText : root.theme.buttonText)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: choice.take(index)
                }
            }
        }
    }

    MouseArea {
        id: dragArea
        anchors.fill: parent
        onPressed: (mouse) => QtHandler.startMoveTrigger(mouse.x, mouse.y)
        onPositionChanged: (mouse) => QtHandler.moveTrigger(mouse.x, mouse.y)
    }

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: 2
        radius: 9
        color: root.theme.window
        border.color: qtWindowGotFocus == "1" ? root.theme.highlight : root.hint

        Rectangle {
            id: titleBar
            width: parent.width
            height: 30
            radius: 9
            color: root.theme.button
            Text {
                objectName: "title"
                anchors.centerIn: parent
                text: root.isProject ? qsTr("Project") : (root.isContext ? qsTr("Context") : qsTr("Inspector"))
                font.pixelSize: 13
                font.bold: true
                color: root.theme.buttonText
            }
            Rectangle {
                objectName: "closeButton"
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 14; height: 14; radius: 7
                color: closeArea.containsMouse ? "#d23c3c" : "#e0686b"
                MouseArea {
                    id: closeArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: QtHandler.CloseButtonClicked()
                }
            }
        }

        Text {
            objectName: "nothingSelected"
            anchors.centerIn: parent
            visible: !root.isProject && !root.isContext
            text: qsTr("Select a project or a context in the library to see its details.")
            font.pixelSize: 13
            color: root.hint
        }

        Column {
            id: common
            visible: root.isProject || root.isContext
            x: 16
            y: titleBar.height + 10
            width: parent.width - 32
            spacing: 5
            Row {
                spacing: 6
                FieldLabel { text: qsTr("Title") }
                FieldInput {
                    id: titleField
                    objectName: "titleField"
                    width: common.width - 98
                    field: root.isProject ? "name" : "subject"
                    value: qtInputTitle
                    font.bold: true
                }
            }
        }

        // Project page.
        Item {
            visible: root.isProject
            x: 16
            y: common.y + 34
            width: parent.width - 32
            height: parent.height - y - 10

            Column {
                id: projectColumn
                objectName: "projectColumn"
                // As wide as its widest row in the font it shows: the roles start after it.
                width: Math.max(340, implicitWidth)
                spacing: 5
                Row {
                    spacing: 6
                    FieldLabel { objectName: "kindLabel"; text: qsTr("Kind") }
                    ChoiceRow { objectName: "category"; field: "category"; value: qtInputFolderType; labels: [qsTr("Project"), qsTr("Folder"), qsTr("Meeting")] }
                }
                Row {
                    spacing: 6
                    FieldLabel { text: qsTr("Flagged") }
                    CheckBox {
                        objectName: "flagged"
                        height: 24
                        checked: qtInputFolderFlagged === "1"
                        onClicked: root.send("flagged", checked ? "1" : "0")
                    }
                }
                Row {
                    spacing: 6
                    FieldLabel { text: qsTr("Status") }
                    ChoiceRow { objectName: "status"; field: "status"; value: qtInputTrafficLight; labels: [qsTr("Green"), qsTr("Yellow"), qsTr("Red")]
                             colours: ["#3c9650", "#d2a000", "#c62d37"] }
                }
                Row {
                    spacing: 6
                    FieldLabel { text: qsTr("Run Status") }
                    ChoiceRow { objectName: "runstatus"; field: "runstatus"; value: qtInputDTSActivity
                             labels: [qsTr("Active"), qsTr("On Hold"), qsTr("Cancelled"), qsTr("Done")] }
                }
                Row {
                    spacing: 6
                    FieldLabel { text: qsTr("Start") }
                    DateInput { id: startInput; objectName: "startDate"; field: "start_dt"; wallTime: qtInputDTSStartSQLDate }
                }
                Row {
                    spacing: 6
                    FieldLabel { text: qsTr("Due") }
                    DateInput { id: dueInput; objectName: "dueDate"; field: "end_dt"; wallTime: qtInputDTSDueSQLDate }
                }
                Text { text: qsTr("New tasks"); font.pixelSize: 12; font.bold: true; color: root.theme.windowText; height: 22; verticalAlignment: Text.AlignBottom }
                Row {
                    spacing: 6
                    FieldLabel { text: qsTr("Priority") }
                    ChoiceRow { objectName: "task_priority"; field: "task_priority"; value: qtInputDefaultItemPriority
                             labels: [qsTr("Low"), qsTr("Normal"), qsTr("Medium"), qsTr("High")] }
                }
                Row {
                    spacing: 6
                    FieldLabel { text: qsTr("Type") }
                    ChoiceRow { objectName: "task_type"; field: "task_type"; value: qtInputDefaultItemType
                             labels: [qsTr("Action"), qsTr("Information"), qsTr("Decision")] }
                }
                Row {
                    spacing: 6
                    FieldLabel { text: qsTr("Protection") }
                    ChoiceRow { objectName: "protectionlevel"; field: "protectionlevel"; value: String(qtInputDefaultItemSecurity)
                             labels: ["L0", "L1", "L2", "L3", "L4", "L5"]; minWidth: 32 }
                }
            }

            // Context assignments of the project, by role.
            Column {
                id: roles
                objectName: "roles"
                x: projectColumn.width + 10
                width: parent.width - x
                spacing: 3
                Repeater {
                    model: [ { letter: "", label: qsTr("Contexts") }, { letter: "R", label: qsTr("Responsible") },
                             { letter: "A", label: qsTr("Accountable") }, { letter: "C", label: qsTr("Consulted") },
                             { letter: "I", label: qsTr("Informed") } ]
                    Rectangle {
                        id: roleBox
                        objectName: "role" + index
                        readonly property var names: [qtInputDefaultContext, qtInputRACIResponsible, qtInputRACIAccountible,
                                                      qtInputRACIConsulted, qtInputRACIInformed]
                        function choose() {
                            root.role = modelData.letter;
                            QtHandler.setContextModelNeedsRefreshWithType(modelData.letter);
                        }
                        width: roles.width
                        height: 34
                        radius: 5
                        color: root.role === modelData.letter ? Qt.tint(root.theme.base, root.hover) : root.theme.base
                        border.color: activeFocus ? root.focusRing : (root.role === modelData.letter ? root.theme.highlight : root.line)
                        border.width: activeFocus ? 2 : 1
                        activeFocusOnTab: true
                        Keys.onSpacePressed: choose()
                        Keys.onReturnPressed: choose()
                        Keys.onEnterPressed: choose()
                        Text {
                            objectName: "roleLabel" + index
                            x: 6; y: 3
                            text: modelData.label
                            font.pixelSize: 10
                            color: root.theme.text
                        }
                        Text {
                            objectName: "roleNames" + index
                            x: 6; y: 16
                            width: parent.width - 12
                            text: parent.names[index] === "" ? "-" : parent.names[index]
                            elide: Text.ElideRight
                            font.pixelSize: 11
                            color: root.theme.text
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: roleBox.choose()
                        }
                    }
                }
                Rectangle {
                    width: roles.width
                    height: Math.max(60, root.height - 300)
                    radius: 4
                    color: root.theme.base
                    border.color: contextList.activeFocus ? root.focusRing : root.line
                    border.width: contextList.activeFocus ? 2 : 1
                    clip: true
                    ListView {
                        id: contextList
                        objectName: "contextList"
                        anchors.fill: parent
                        anchors.margins: 1
                        model: root.contexts !== null ? root.contexts : 0
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {}
                        // Up and Down move through the contexts, Space assigns or unassigns one.
                        activeFocusOnTab: true
                        function switchContext(row) {
                            if (row < 0 || row >= count)
                                return;
                            root.contexts.switchSelectionOnItem(row);
                            root.contextAssignmentChanged();
                        }
                        Keys.onSpacePressed: switchContext(currentIndex)
                        delegate: Rectangle {
                            readonly property bool checked: isSelected === true || isSelected == 1 || isSelected === "1"
                            width: ListView.view ? ListView.view.width : 0
                            height: 20
                            color: checked ? root.hover : "transparent"
                            border.color: root.focusRing
                            border.width: ListView.isCurrentItem && ListView.view.activeFocus ? 1 : 0
                            Text {
                                objectName: "contextName" + index
                                x: 6 + (level > 0 ? level : 0) * 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - x - 6
                                text: (parent.checked ? "\u2713 " : "    ") + subject
                                elide: Text.ElideRight
                                font.pixelSize: 11
                                color: root.theme.text
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: contextList.switchContext(index)
                            }
                        }
                    }
                }
            }
        }

        // Context page.
        Column {
            visible: root.isContext
            x: 16
            y: common.y + 34
            width: parent.width - 32
            spacing: 5
            Repeater {
                model: [
                    { label: qsTr("Contact Name"), field: "adr_acronym" },
                    { label: qsTr("E-Mail"), field: "adr_email" },
                    { label: qsTr("Phone"), field: "adr_phone" },
                    { label: qsTr("Organization"), field: "adr_company" },
                    { label: qsTr("Division"), field: "adr_division" },
                    { label: qsTr("Place"), field: "location_name" },
                    { label: qsTr("Street"), field: "location_street" },
                    { label: qsTr("City"), field: "location_city" },
                    { label: qsTr("ZIP"), field: "location_zip" },
                    { label: qsTr("Country"), field: "location_country" }
                ]
                Row {
                    readonly property var values: [qtInputContactName, qtInputContactEmail, qtInputContactPhone,
                                                   qtInputContactOrganization, qtInputContactDivision, qtInputLocationName,
                                                   qtInputLocationStreet, qtInputLocationCity, qtInputLocationZIP,
                                                   qtInputLocationCountry]
                    spacing: 6
                    FieldLabel { text: modelData.label }
                    FieldInput {
                        objectName: modelData.field
                        width: 300
                        field: modelData.field
                        value: parent.values[index]
                    }
                }
            }
        }
    }
}
