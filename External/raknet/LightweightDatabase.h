#pragma once
// Tables of the lightweight database and its client plugin: table queries and row updates sent to a
// database server over a peer, and the table the server answers with (ID_DATABASE_QUERY_REPLY).

#include "External/raknet/RakPeer.h"

#include <string>
#include <vector>

namespace DataStructures
{
    class Table
    {
    public:
        enum ColumnType { NUMERIC, STRING, BINARY };

        struct Cell
        {
            bool isEmpty = true;
            double i = 0;        // the number; the byte count of a text or binary value
            std::string c;       // the text or the bytes

            void Set(double value);
            void Set(const std::string& text);
            void Set(const char* bytes, int length);
            void Clear() { *this = Cell(); }
        };

        struct ColumnDescriptor
        {
            std::string columnName;
            ColumnType columnType = NUMERIC;
        };

        struct Row
        {
            unsigned rowId = 0;
            std::vector<Cell> cells;
        };

        unsigned AddColumn(const std::string& name, ColumnType type);
        // A row of empty cells, one per column.
        Row& AddRow(unsigned rowId);
        const std::vector<ColumnDescriptor>& GetColumns() const { return m_Columns; }
        const std::vector<Row>& GetRows() const { return m_Rows; }
        std::vector<Row>& GetRows() { return m_Rows; }
        void Clear();

    private:
        std::vector<ColumnDescriptor> m_Columns;
        std::vector<Row> m_Rows;
    };
}

namespace RakNet
{
    class TableSerializer
    {
    public:
        static void SerializeTable(const DataStructures::Table* table, BitStream* out);
        // False for a table that does not fit in the bytes that remain.
        static bool DeserializeTable(BitStream* in, DataStructures::Table* table);
        static void SerializeCell(BitStream* out, const DataStructures::Table::Cell& cell,
                                  DataStructures::Table::ColumnType type);
        static bool DeserializeCell(BitStream* in, DataStructures::Table::Cell& cell,
                                    DataStructures::Table::ColumnType type);
    };

    enum RowUpdateMode
    {
        RUM_UPDATE_OR_ADD_ROW,
        RUM_UPDATE_EXISTING_ROW,
        RUM_ADD_NEW_ROW,
    };

    struct DatabaseCellUpdate
    {
        DataStructures::Table::Cell cellValue;
        char columnName[32] = "";
        DataStructures::Table::ColumnType columnType = DataStructures::Table::NUMERIC;
    };

    class LightweightDatabaseClient : public PluginInterface
    {
    public:
        // Asks for the table's rows (all columns when numColumnSubset is 0; filters are not supported).
        void QueryTable(const char* tableName, const char* queryPassword, const char** columnSubset,
                        unsigned char numColumnSubset, const void* filter, unsigned char numFilters,
                        const unsigned* rowIds, unsigned char numRowIDs, SystemAddress systemAddress, bool broadcast);
        void UpdateRow(const char* tableName, const char* updatePassword, RowUpdateMode updateMode, bool hasRowId,
                       unsigned rowId, const DatabaseCellUpdate* cellUpdates, unsigned char numCellUpdates,
                       SystemAddress systemAddress, bool broadcast);
    };

    // What a database server reads from the two requests.
    struct DatabaseQuery
    {
        std::string tableName;
        std::string password;
        std::vector<std::string> columns;
        std::vector<unsigned> rowIds;
        static bool Read(BitStream& in, DatabaseQuery& query);   // after the message id
    };

    struct DatabaseRowUpdate
    {
        std::string tableName;
        std::string password;
        RowUpdateMode mode = RUM_UPDATE_OR_ADD_ROW;
        bool hasRowId = false;
        unsigned rowId = 0;
        std::vector<DatabaseCellUpdate> cells;
        static bool Read(BitStream& in, DatabaseRowUpdate& update);   // after the message id
    };
}
