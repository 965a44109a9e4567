#include "External/raknet/LightweightDatabase.h"

#include <cstring>

namespace DataStructures
{
    void Table::Cell::Set(double value)
    {
        isEmpty = false;
        i = value;
        c.clear();
    }

    void Table::Cell::Set(const std::string& text)
    {
        isEmpty = false;
        c = text;
        i = static_cast<double>(text.size());
    }

    void Table::Cell::Set(const char* bytes, int length)
    {
        isEmpty = false;
        c.assign(bytes, length > 0 ? static_cast<size_t>(length) : 0);
        i = static_cast<double>(c.size());
    }

    unsigned Table::AddColumn(const std::string& name, ColumnType type)
    {
        m_Columns.push_back({name, type});
        for (Row& row : m_Rows)
            row.cells.emplace_back();
        return static_cast<unsigned>(m_Columns.size() - 1);
    }

    Table::Row& Table::AddRow(unsigned rowId)
    {
        m_Rows.push_back(Row{rowId, std::vector<Cell>(m_Columns.size())});
        return m_Rows.back();
    }

    void Table::Clear()
    {
        m_Columns.clear();
        m_Rows.clear();
    }
}

namespace RakNet
{
    using DataStructures::Table;

    void TableSerializer::SerializeCell(BitStream* out, const Table::Cell& cell, Table::ColumnType type)
    {
        out->Write(static_cast<uint8_t>(cell.isEmpty ? 1 : 0));
        if (cell.isEmpty)
            return;
        if (type == Table::NUMERIC)
            out->Write(cell.i);
        else
            out->WriteString(cell.c);
    }

    bool TableSerializer::DeserializeCell(BitStream* in, Table::Cell& cell, Table::ColumnType type)
    {
        uint8_t empty;
        if (!in->Read(empty))
            return false;
        cell.Clear();
        if (empty)
            return true;
        if (type == Table::NUMERIC)
        {
            double value;
            if (!in->Read(value))
                return false;
            cell.Set(value);
            return true;
        }
        std::string text;
        if (!in->ReadString(text))
            return false;
        cell.Set(text);
        return true;
    }

    void TableSerializer::SerializeTable(const Table* table, BitStream* out)
    {
        out->Write(static_cast<uint32_t>(table->GetColumns().size()));
        for (const Table::ColumnDescriptor& column : table->GetColumns())
        {
            out->WriteString(column.columnName);
            out->Write(static_cast<uint8_t>(column.columnType));
        }
        out->Write(static_cast<uint32_t>(table->GetRows().size()));
        for (const Table::Row& row : table->GetRows())
        {
            out->Write(static_cast<uint32_t>(row.rowId));
            for (size_t i = 0; i < table->GetColumns().size(); ++i)
                SerializeCell(out, row.cells[i], table->GetColumns()[i].columnType);
        }
    }

    bool TableSerializer::DeserializeTable(BitStream* in, Table* table)
    {
        table->Clear();
        uint32_t columnCount;
        // Every column takes at least 5 bytes, every row at least 4 plus one per column.
        if (!in->Read(columnCount) || columnCount > in->GetBytesLeft() / 5)
            return false;
        for (uint32_t i = 0; i < columnCount; ++i)
        {
            std::string name;
            uint8_t type;
            if (!in->ReadString(name) || !in->Read(type) || type > Table::BINARY)
                return false;
            table->AddColumn(name, static_cast<Table::ColumnType>(type));
        }
        uint32_t rowCount;
        if (!in->Read(rowCount) || rowCount > in->GetBytesLeft() / (4 + columnCount))
            return false;
        for (uint32_t r = 0; r < rowCount; ++r)
        {
            uint32_t rowId;
            if (!in->Read(rowId))
                return false;
            Table::Row& row = table->AddRow(rowId);
            for (uint32_t i = 0; i < columnCount; ++i)
                if (!DeserializeCell(in, row.cells[i], table->GetColumns()[i].columnType))
                    return false;
        }
        return true;
    }

    void LightweightDatabaseClient::QueryTable(const char* tableName, const char* queryPassword,
                                               const char** columnSubset, unsigned char numColumnSubset, const void*,
                                               unsigned char, const unsigned* rowIds, unsigned char numRowIDs,
                                               SystemAddress systemAddress, bool broadcast)
    {
        if (!m_Peer || !tableName)
            return;
        BitStream out;
        out.Write(static_cast<uint8_t>(ID_DATABASE_QUERY_REQUEST));
        out.WriteString(tableName);
        out.WriteString(queryPassword ? queryPassword : "");
        out.Write(static_cast<uint8_t>(numColumnSubset));
        for (unsigned i = 0; i < numColumnSubset; ++i)
            out.WriteString(columnSubset[i]);
        out.Write(static_cast<uint8_t>(numRowIDs));
        for (unsigned i = 0; i < numRowIDs; ++i)
            out.Write(static_cast<uint32_t>(rowIds[i]));
        m_Peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, systemAddress, broadcast);
    }

    void LightweightDatabaseClient::UpdateRow(const char* tableName, const char* updatePassword,
                                              RowUpdateMode updateMode, bool hasRowId, unsigned rowId,
                                              const DatabaseCellUpdate* cellUpdates, unsigned char numCellUpdates,
                                              SystemAddress systemAddress, bool broadcast)
    {
        if (!m_Peer || !tableName)
            return;
        BitStream out;
        out.Write(static_cast<uint8_t>(ID_DATABASE_UPDATE_ROW));
        out.WriteString(tableName);
        out.WriteString(updatePassword ? updatePassword : "");
        out.Write(static_cast<uint8_t>(updateMode));
        out.Write(static_cast<uint8_t>(hasRowId ? 1 : 0));
        out.Write(static_cast<uint32_t>(rowId));
        out.Write(static_cast<uint8_t>(numCellUpdates));
        for (unsigned i = 0; i < numCellUpdates; ++i)
        {
            out.WriteString(cellUpdates[i].columnName);
            out.Write(static_cast<uint8_t>(cellUpdates[i].columnType));
            TableSerializer::SerializeCell(&out, cellUpdates[i].cellValue, cellUpdates[i].columnType);
        }
        m_Peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, systemAddress, broadcast);
    }

    bool DatabaseQuery::Read(BitStream& in, DatabaseQuery& query)
    {
        uint8_t count;
        if (!in.ReadString(query.tableName) || !in.ReadString(query.password) || !in.Read(count))
            return false;
        query.columns.resize(count);
        for (std::string& column : query.columns)
            if (!in.ReadString(column))
                return false;
        if (!in.Read(count))
            return false;
        query.rowIds.resize(count);
        for (unsigned& id : query.rowIds)
        {
            uint32_t value;
            if (!in.Read(value))
                return false;
            id = value;
        }
        return true;
    }

    bool DatabaseRowUpdate::Read(BitStream& in, DatabaseRowUpdate& update)
    {
        uint8_t mode, hasRowId, count;
        uint32_t rowId;
        if (!in.ReadString(update.tableName) || !in.ReadString(update.password) || !in.Read(mode) ||
            mode > RUM_ADD_NEW_ROW || !in.Read(hasRowId) || !in.Read(rowId) || !in.Read(count))
            return false;
        update.mode = static_cast<RowUpdateMode>(mode);
        update.hasRowId = hasRowId != 0;
        update.rowId = rowId;
        update.cells.resize(count);
        for (DatabaseCellUpdate& cell : update.cells)
        {
            std::string name;
            uint8_t type;
            if (!in.ReadString(name) || name.size() >= sizeof(cell.columnName) || !in.Read(type) ||
                type > Table::BINARY)
                return false;
            memcpy(cell.columnName, name.c_str(), name.size() + 1);
            cell.columnType = static_cast<Table::ColumnType>(type);
            if (!TableSerializer::DeserializeCell(&in, cell.cellValue, cell.columnType))
                return false;
        }
        return true;
    }
}
