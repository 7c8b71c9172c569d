import QtQuick
import QtQuick.Controls.Basic

// Lists the attachments of the selected task and previews one of them; the window
// is dragged by its title bar and resized by the grip at its lower right corner.
ThemedPanel {
    id: root
    width: 680
    height: 400

    readonly property var attachments: (typeof attachmentModel === "object" && attachmentModel !== null) ? attachmentModel : []
    property int current: -1
    property string previewSource: ""
    readonly property var item: current >= 0 && current < attachments.length ? attachments[current] : null

    onAttachmentsChanged: resetBrowserOnHide()

    function resetBrowserOnHide() {
        previewSource = "";
        current = -1;
    }

    // "1" marks a web link, "2" a file with a picture extension, "0" nothing to preview.
    function allowsPreview(value) {
        return value !== undefined && value !== null && String(value) !== "" && String(value) !== "0";
    }
    function isImage(entry) {
        if (entry === null)
            return false;
        if (entry.att_type === "PictureMemo")
            return true;
        return /\.(png|jpe?g|gif|bmp|svg|webp|tiff?)$/i.test(String(entry.url));
    }
    function select(i) {
        current = i;
        previewSource = "";
        var entry = attachments[i];
        if (entry && entry.att_type !== "URL" && allowsPreview(entry.urlAllowsPreview) && isImage(entry))
            previewSource = String(QtHandler.attachmentTempFileForUID(entry.uid));
    }

    Rectangle {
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
            MouseArea {
                anchors.fill: parent
                onPressed: (mouse) => QtHandler.startMoveTrigger(mouse.x, mouse.y)
                onPositionChanged: (mouse) => QtHandler.moveTrigger(mouse.x, mouse.y)
            }
            Text {
                objectName: "title"
                anchors.centerIn: parent
                width: parent.width - 80
                horizontalAlignment: Text.AlignHCenter
                text: qtInputTitle
                elide: Text.ElideRight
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

        Rectangle {
            id: listFrame
            anchors { left: parent.left; top: titleBar.bottom; bottom: parent.bottom; margins: 10 }
            width: 210
            radius: 4
            color: root.theme.base
            border.color: root.line
            clip: true
            ListView {
                id: list
                objectName: "attachmentList"
                anchors.fill: parent
                anchors.margins: 1
                model: root.attachments
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: Rectangle {
                    width: ListView.view ? ListView.view.width : 0
                    height: 30
                    color: index === root.current ? root.theme.highlight
                         : (rowArea.containsMouse ? root.hover : "transparent")
                    Rectangle {
                        id: badge
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        width: 34; height: 16; radius: 4
                        color: modelData.color !== undefined && String(modelData.color) !== "" ? modelData.color : "#8d96a9"
                        // The badge's own colour: its caption black or white by its luminance.
                        Text {
                            objectName: "attachmentBadge"
                            anchors.centerIn: parent
                            text: modelData.att_type === "URL" ? "WEB" : (modelData.att_type === "PictureMemo" ? "PIC"
                                  : (modelData.att_type === "VoiceMemo" ? "VOICE" : "FILE"))
                            font.pixelSize: 8
                            font.bold: true
                            color: root.inkOn(badge.color)
                        }
                    }
                    Text {
                        objectName: "attachmentName"
                        anchors { left: badge.right; leftMargin: 6; right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                        text: modelData.name
                        elide: Text.ElideMiddle
                        font.pixelSize: 12
                        color: index === root.current ? root.theme.highlightedText : root.theme.text
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.select(index)
                        onDoubleClicked: QtHandler.openExternalViewerForAttachment(modelData.uid)
                    }
                }
            }
            Text {
                anchors.centerIn: parent
                visible: list.count === 0
                text: qsTr("No attachments")
                font.pixelSize: 12
                color: Qt.rgba(root.theme.text.r, root.theme.text.g, root.theme.text.b, 0.6)
            }
        }

        Item {
            id: previewArea
            anchors { left: listFrame.right; right: parent.right; top: titleBar.bottom; bottom: buttons.top; margins: 10 }
            Image {
                id: preview
                objectName: "preview"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                source: root.previewSource
                visible: root.previewSource !== ""
            }
            Column {
                anchors.centerIn: parent
                width: parent.width - 20
                spacing: 6
                visible: root.previewSource === ""
                Text {
                    objectName: "previewName"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.item === null ? qsTr("Select an attachment") : root.item.name
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    color: root.item === null ? root.hint : root.theme.windowText
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    visible: root.item !== null && root.item.att_type === "URL"
                    text: root.item !== null ? String(root.item.url) : ""
                    wrapMode: Text.WrapAnywhere
                    font.pixelSize: 11
                    color: root.theme.windowText
                }
            }
        }

        Row {
            id: buttons
            anchors { right: parent.right; bottom: parent.bottom; rightMargin: 24; bottomMargin: 10 }
            spacing: 8
            Button {
                objectName: "openButton"
                text: qsTr("Open")
                enabled: root.item !== null
                onClicked: QtHandler.openExternalViewerForAttachment(root.item.uid)
            }
            Button {
                objectName: "deleteButton"
                text: qsTr("Delete")
                enabled: root.item !== null
                onClicked: {
                    var uid = root.item.uid;
                    root.resetBrowserOnHide();
                    QtHandler.removeAttachment(uid);
                }
            }
        }

        // The grip moves with the corner, so positions in its own coordinates
        // measure the pointer's travel since the press.
        Item {
            objectName: "resizeGrip"
            anchors { right: parent.right; bottom: parent.bottom }
            width: 16
            height: 16
            Canvas {
                anchors.fill: parent
                // Drawn anew when the theme changes.
                readonly property color stroke: root.hint
                onStrokeChanged: requestPaint()
                onPaint: {
                    var ctx = getContext("2d");
                    ctx.strokeStyle = stroke;
                    ctx.lineWidth = 1;
                    for (var i = 4; i <= 12; i += 4) {
                        ctx.beginPath();
                        ctx.moveTo(width - i, height - 2);
                        ctx.lineTo(width - 2, height - i);
                        ctx.stroke();
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.SizeFDiagCursor
                onPressed: (mouse) => QtHandler.startResizeTrigger(mouse.x, mouse.y)
                onPositionChanged: (mouse) => QtHandler.resizeTrigger(mouse.x, mouse.y)
            }
        }
    }
}
